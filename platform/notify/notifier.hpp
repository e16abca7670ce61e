// Desktop notifications as the program hands them over: a title and an optional body, both plain text.
#pragma once

#include <optional>
#include <string>

#include "platform/base/result.hpp"

namespace tolvo::notify {

struct Notification {
  std::string title;
  std::optional<std::string> body;

  bool operator==(const Notification&) const = default;
};

// Takes a notification to be shown later, elsewhere. Never blocks; when the notification cannot be
// taken, it is dropped and the error says why.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual Result<void, std::string> post(Notification notification) = 0;
};

// Shows one notification and returns once the desktop has it (or has refused it). May block.
class NotificationDisplay {
 public:
  virtual ~NotificationDisplay() = default;
  virtual Result<void, std::string> show(const Notification& notification) = 0;
};

}  // namespace tolvo::notify
