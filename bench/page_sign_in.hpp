// Leaves the main page of a world's program signed in to the fake service with a server chosen, as a user's
// earlier run would have: the test build is started once under WebKitWebDriver (the only way into its
// pages from outside), given the token in the keychain and the pages' stored sign-in record, and ended.
// The program a benchmark measures is then started plainly, since automation changes how WebKit draws.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.hpp"
#include "tests/e2e/capture_world.hpp"

namespace tolvo::bench {

struct PageAccount {
  std::string session_token;
  std::string user_id;
  std::string username;
  std::string server_id;
};

Result<void, std::string> sign_in_pages(e2e::CaptureWorld& world, const std::filesystem::path& program,
                                        const PageAccount& account);

}  // namespace tolvo::bench
