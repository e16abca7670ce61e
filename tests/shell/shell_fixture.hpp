// A shell with the test pages, and helpers to wait on the main loop and to run scripts in a page.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/shell/gtk/application.hpp"
#include "tests/support/main_loop.hpp"

namespace tolvo::shell::testing {

using main_loop::pump_for;
using main_loop::pump_until;

// Runs `body` as an async function in the page world and answers JSON.stringify of its result, or the
// text of what it threw.
Result<std::string, std::string> evaluate(Window& window, const std::string& body);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Ends the shell and starts a new one on the same website data, as a second run of the program would.
  void restart();

  // A window of the test pages, loaded and with its scripts run.
  Window& open(const std::string& label, const std::string& page = "/index.html");
  Window& open(WindowOptions options);
  // Skips the test when the page-side API bundle was not built (no esbuild in web/node_modules).
  bool api_bundle_missing() const;
  std::string eval(Window& window, const std::string& body);

  void start();

  std::filesystem::path data_dir_;
  std::optional<int> dev_server_port_;  // set before start() to take the pages from a development server
  std::unique_ptr<Application> app_;
  std::vector<std::string> opened_in_browser_;
  std::vector<PageLogLine> page_log_;
  std::vector<std::string> warnings_;
};

}  // namespace tolvo::shell::testing
