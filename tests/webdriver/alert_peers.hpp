// The desktop peers the alert flows watch: a Discord client's local socket in the program's runtime
// folder and a notification server on the world's session bus. The world host answers two requests with
// what they received:
//   {"op":"discord"}        every SET_ACTIVITY request, oldest first: its "activity", null for a clear
//   {"op":"notifications"}  every notification shown: {"app","summary","body"}
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/result.hpp"
#include "platform/json/value.hpp"
#include "tests/app/app_process.hpp"
#include "tests/notify/fake_notification_server.hpp"
#include "tests/presence/fake_discord.hpp"

namespace tolvo::e2e {

class AlertPeers {
 public:
  // The Discord socket goes where the program run in `home` looks for it first: its XDG_RUNTIME_DIR.
  static Result<std::unique_ptr<AlertPeers>, std::string> start(const testing::AppHome& home,
                                                                 const std::string& bus_address);

  // The answer to a request of this file's ops; none for any other op.
  std::optional<json::Value> serve(const json::Value& request);

 private:
  AlertPeers(const std::filesystem::path& runtime_dir, std::unique_ptr<testing::FakeNotificationServer> notifications);

  json::Value activities() const;
  json::Value notifications();

  testing::FakeDiscord discord_;
  std::unique_ptr<testing::FakeNotificationServer> notifications_;
};

}  // namespace tolvo::e2e
