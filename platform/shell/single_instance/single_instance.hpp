// One running instance per user. The first launch listens on a Unix socket in $XDG_RUNTIME_DIR; a later
// launch hands its deep link (a "tolvo://" argument, if any) to it and exits. Both ends check that the
// other runs as the same user (SO_PEERCRED).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "platform/base/result.hpp"

namespace tolvo::shell {

// $XDG_RUNTIME_DIR/<identifier>.instance; an error when the variable is unset or empty.
Result<std::filesystem::path, std::string> instance_socket_path(std::string_view identifier,
                                                                const char* runtime_dir = nullptr);

// The first argument that is a deep link of the scheme ("tolvo://..."), if any.
std::optional<std::string> deep_link_argument(int argc, const char* const* argv, std::string_view scheme);

// A later launch, with the deep link it carried (nothing when it was started plainly).
struct Activation {
  std::optional<std::string> deep_link;
};

class InstanceListener {
 public:
  ~InstanceListener();  // stops listening and removes the socket
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // Calls `on_activation` on the listener's own thread for every later launch; post to the main thread
  // from there.
  void start(std::function<void(Activation)> on_activation);

 private:
  friend struct SingleInstance;
  InstanceListener(int socket, std::filesystem::path path, std::string scheme);
  void serve(int client);
  void loop();

  int socket_;
  int wake_[2] = {-1, -1};
  std::filesystem::path path_;
  std::string scheme_;
  std::function<void(Activation)> on_activation_;
  std::thread thread_;
};

// Handed on: another instance took the launch; this process should exit.
struct Forwarded {};

struct SingleInstance {
  // Becomes the one instance, or hands `deep_link` to the running one.
  static Result<std::variant<std::unique_ptr<InstanceListener>, Forwarded>, std::string> acquire(
      const std::filesystem::path& socket_path, std::string_view scheme, const std::optional<std::string>& deep_link);
};

}  // namespace tolvo::shell
