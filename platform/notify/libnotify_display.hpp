// Shows notifications through the desktop's notification server (libnotify over the session bus). The
// title is plain text; the body is escaped when the server reads markup in bodies, so that "<" or "&" in
// a body show as written. No icon, sound, action or urgency of the program's own.
#pragma once

#include <string>

#include "platform/notify/notifier.hpp"

namespace tolvo::notify {

// Show from one thread at a time: libnotify's connection to the server is shared by the whole process.
class LibnotifyDisplay final : public NotificationDisplay {
 public:
  explicit LibnotifyDisplay(std::string app_name) : app_name_(std::move(app_name)) {}

  Result<void, std::string> show(const Notification& notification) override;

 private:
  std::string app_name_;
};

}  // namespace tolvo::notify
