// One running instance per user. The first launch listens on a Unix socket in $XDG_RUNTIME_DIR; a later
// launch hands its deep link (a "tolvo://" argument, if any) to it and exits. Both ends check that the
// other runs as the same user (SO_PEERCRED).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::shell {

// $XDG_RUNTIME_DIR/<identifier>.instance. Without a runtime folder (unset or empty), "instance" in a
// folder of this user's own under the temporary folder (`private_instance_folder`), so that the check
// never goes missing.
Result<std::filesystem::path, std::string> instance_socket_path(std::string_view identifier,
                                                                const char* runtime_dir = nullptr);

// <temp>/<identifier>-<uid>, made with mode 0700 when missing; an error when it is not a folder, another
// user owns it or others may enter it. `temp_dir` defaults to $TMPDIR, or /tmp when that is unset or empty.
Result<std::filesystem::path, std::string> private_instance_folder(std::string_view identifier,
                                                                   const char* temp_dir = nullptr);

// The first argument that is a deep link of the scheme ("tolvo://..."), if any.
std::optional<std::string> deep_link_argument(int argc, const char* const* argv, std::string_view scheme);

// Deep links longer than this are not passed on: a later launch still shows the instance, without them.
inline constexpr std::size_t max_deep_link = 4096;

// A later launch, with the deep link it carried (nothing when it was started plainly).
struct Activation {
  std::optional<std::string> deep_link;
  // The launch carried a link of the scheme longer than max_deep_link, which was dropped.
  bool link_too_long = false;
};

// Answers later launches from the moment it exists, so a launch during start-up is never left without
// an answer; their activations wait, in order, until someone takes them.
class InstanceListener {
 public:
  ~InstanceListener();  // stops listening and removes the socket
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // Hands over the activations that waited, then every later one, in order. `on_activation` runs on the
  // listener's thread with its lock held: post to the main thread from there and return.
  void deliver_to(std::function<void(Activation)> on_activation);

 private:
  friend struct SingleInstance;
  InstanceListener(int socket, std::filesystem::path path, std::string scheme);
  Result<void, std::string> start_answering();
  void serve(int client);
  void loop();
  void take(Activation activation);

  int socket_;
  int wake_[2] = {-1, -1};
  std::filesystem::path path_;
  std::string scheme_;
  std::mutex mutex_;
  std::vector<Activation> waiting_;
  std::function<void(Activation)> on_activation_;
  std::thread thread_;
};

// Handed on: another instance took the launch; this process should exit.
struct Forwarded {};

struct SingleInstance {
  // Becomes the one instance, or hands `deep_link` to the running one. An error means that neither could
  // be done, a running instance that does not answer included: the caller must not run as a second one.
  static Result<std::variant<std::unique_ptr<InstanceListener>, Forwarded>, std::string> acquire(
      const std::filesystem::path& socket_path, std::string_view scheme, const std::optional<std::string>& deep_link);
};

}  // namespace tolvo::shell
