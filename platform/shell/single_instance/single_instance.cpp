/*
 * Decides whether a launch becomes the listening instance or hands its deep link to the one
 * already running. Under a file lock, acquire first tries to contact the socket; only when nobody
 * answers there does it bind the socket itself and start a listener thread. That thread serves one
 * launch at a time: it checks the user, reads the message, acknowledges it and passes on an
 * activation. Activations queue under a mutex until deliver_to installs a handler.
 */
#include "platform/shell/single_instance/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/named_thread.hpp"

namespace tolvo::shell {
namespace {

constexpr std::string_view greeting = "activate\n";
// The launch compares the reply with exactly these bytes; anything else, or silence, counts as a
// failed hand-over.
constexpr std::string_view acknowledgement = "ok\n";
// A launch's whole message is far shorter: the greeting and a link of at most max_deep_link + 1.
constexpr std::size_t max_message = 8192;
// What is read, and thrown away, of a longer message before the launch is answered all the same.
constexpr std::size_t max_discarded = 1 << 20;

// Reads errno, so it must be called before any cleanup, such as close, that may change it.
std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

Result<sockaddr_un, std::string> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The path must leave room for its closing NUL: sun_path holds 108 bytes on Linux, so 107 is the
  // longest path that fits.
  if (text.size() >= sizeof address.sun_path) return Err("the instance socket path is too long: " + text);
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// A failed query counts as another user.
bool same_user(int socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof credentials &&
         credentials.uid == getuid();
}

// Two seconds for each blocking call, so that a silent peer cannot hold up a launch or the
// listener thread for good.
void set_timeouts(int socket) {
  timeval timeout{2, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool write_all(int socket, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
    // process. send may take only part of the data, hence the loop.
    const ssize_t sent = send(socket, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads until the peer closes its side, the limit is reached or the time-out passes.
std::string read_some(int socket, std::size_t limit) {
  std::string data;
  char buffer[1024];
  while (data.size() < limit) {
    const ssize_t got = recv(socket, buffer, std::min(sizeof buffer, limit - data.size()), 0);
    // End of stream, time-out and error all look alike to the caller, who must judge the data by
    // its content.
    if (got <= 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

// A launch's message, and whether it went on past `max_message`; the rest is read and dropped, so that the
// sender is not cut off while it writes and still gets its answer.
struct Message {
  std::string text;
  bool cut = false;
};

Message read_message(int socket) {
  Message message{read_some(socket, max_message)};
  if (message.text.size() < max_message) return message;
  char buffer[4096];
  for (std::size_t discarded = 0; discarded < max_discarded;) {
    const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    // Set only when a further byte arrives, so a message of exactly max_message bytes is not
    // counted as cut.
    message.cut = true;
    discarded += static_cast<std::size_t>(got);
  }
  return message;
}

bool of_scheme(std::string_view link, std::string_view scheme) {
  return link.starts_with(std::string(scheme) + "://");
}

bool valid_link(std::string_view link, std::string_view scheme) {
  // The length is in bytes: 4096 passes, 4097 does not.
  if (link.size() > max_deep_link || !of_scheme(link, scheme)) return false;
  for (unsigned char c : link) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Activation from one message: "activate\n" then, optionally, the deep link and "\n".
std::optional<Activation> parse_activation(const Message& message, std::string_view scheme) {
  std::string_view text = message.text;
  if (!text.starts_with(greeting)) return std::nullopt;
  text.remove_prefix(greeting.size());
  Activation activation;
  // The rest of a cut message is gone, so its link is dropped whole and never passed on in part.
  if (message.cut) {
    activation.link_too_long = true;
    return activation;
  }
  if (!text.empty()) {
    // A missing newline means the sender stopped midway; the message is refused and the launch
    // gets no acknowledgement.
    if (text.back() != '\n') return std::nullopt;
    text.remove_suffix(1);
    // A link that is not ours still activates the instance, but is not passed on.
    if (valid_link(text, scheme)) {
      activation.deep_link = std::string(text);
    } else {
      // The sender trims a long link to max_deep_link + 1 bytes, which is just enough for this
      // test to hold.
      activation.link_too_long = text.size() > max_deep_link && of_scheme(text, scheme);
    }
  }
  return activation;
}

// Only nobody lets the caller take over the socket; after failed, an instance may still be
// running.
enum class Contact { delivered, nobody, failed };

Contact contact_running(const sockaddr_un& address, const std::optional<std::string>& deep_link, std::string& error) {
  const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) {
    error = os_error("cannot make a socket");
    return Contact::failed;
  }
  if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // ENOENT means there is no socket file, ECONNREFUSED that the file is there but nobody listens
    // on it. Other errors do not prove that the place is free.
    const bool nobody = errno == ECONNREFUSED || errno == ENOENT;
    error = os_error("cannot reach the running instance");
    close(client);
    return nobody ? Contact::nobody : Contact::failed;
  }
  if (!same_user(client)) {
    close(client);
    error = "the instance socket belongs to another user";
    return Contact::failed;
  }
  set_timeouts(client);
  // At most 9 + 4097 + 1 = 4107 bytes, well below max_message.
  std::string message(greeting);
  // A link too long to pass on goes only as far as the instance needs to see that it was one.
  if (deep_link) message += deep_link->substr(0, max_deep_link + 1) + "\n";
  bool ok = write_all(client, message);
  // Closing the sending side ends the instance's read; otherwise it would wait for its time-out
  // before answering. The reply can still be received.
  shutdown(client, SHUT_WR);
  ok = ok && read_some(client, acknowledgement.size()) == acknowledgement;
  close(client);
  if (!ok) {
    error = "the running instance did not take the launch";
    return Contact::failed;
  }
  return Contact::delivered;
}

// Held while a launch decides between handing on and listening, so that two launches at once cannot
// both find nobody and both listen (the later one would remove the other's socket first).
class ClaimLock {
 public:
  // The lock is on a file of its own, because the socket file is removed and made anew while the
  // lock is held.
  explicit ClaimLock(const std::filesystem::path& socket_path)
      : fd_(open((socket_path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) {
      error_ = os_error("cannot open the instance lock");
      return;
    }
    // Blocks until the launch that holds the lock is done; a signal only restarts the wait.
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = os_error("cannot take the instance lock");
      return;
    }
  }
  ~ClaimLock() {
    // Closing the descriptor releases the lock. The lock file itself stays for the next launch.
    if (fd_ >= 0) close(fd_);
  }
  ClaimLock(const ClaimLock&) = delete;
  ClaimLock& operator=(const ClaimLock&) = delete;
  // Empty when the lock is held.
  const std::string& error() const { return error_; }

 private:
  int fd_;
  std::string error_;
};

}  // namespace

Result<std::filesystem::path, std::string> private_instance_folder(std::string_view identifier, const char* temp_dir) {
  const char* base = temp_dir ? temp_dir : std::getenv("TMPDIR");
  if (!base || !*base) base = "/tmp";
  const std::filesystem::path folder =
      std::filesystem::path(base) / (std::string(identifier) + "-" + std::to_string(getuid()));
  // A folder that already exists is accepted here and judged by the checks below.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Err(os_error("cannot make " + folder.string()));
  struct stat info {};
  // lstat does not follow symbolic links, so a link put in the folder's place fails the directory
  // test.
  if (lstat(folder.c_str(), &info) != 0) return Err(os_error("cannot look at " + folder.string()));
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    return Err(folder.string() + " is not a private folder of this user");
  }
  return folder;
}

Result<std::filesystem::path, std::string> instance_socket_path(std::string_view identifier, const char* runtime_dir) {
  // An empty runtime_dir, unlike a null one, skips the environment and leads straight to the
  // private folder.
  const char* dir = runtime_dir ? runtime_dir : std::getenv("XDG_RUNTIME_DIR");
  if (dir && *dir) return std::filesystem::path(dir) / (std::string(identifier) + ".instance");
  auto folder = private_instance_folder(identifier);
  if (!folder) return Err(std::move(folder).error());
  return *folder / "instance";
}

std::optional<std::string> deep_link_argument(int argc, const char* const* argv, std::string_view scheme) {
  const std::string prefix = std::string(scheme) + "://";
  for (int i = 1; i < argc; ++i) {
    // Only the prefix is checked; contact_running trims an overlong link later.
    if (argv[i] && std::string_view(argv[i]).starts_with(prefix)) return std::string(argv[i]);
  }
  return std::nullopt;
}

Result<std::variant<std::unique_ptr<InstanceListener>, Forwarded>, std::string> SingleInstance::acquire(
    const std::filesystem::path& socket_path, std::string_view scheme, const std::optional<std::string>& deep_link) {
  auto address = address_of(socket_path);
  if (!address) return Err(address.error());
  // Held until return, so the next launch finds the listener already bound and answering.
  ClaimLock lock(socket_path);
  if (!lock.error().empty()) return Err(lock.error());
  // The second round is for a bind that found the address in use: it contacts whoever took it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    switch (contact_running(*address, deep_link, error)) {
      case Contact::delivered: return Forwarded{};
      case Contact::failed: return Err(error);
      case Contact::nobody: break;
    }
    // Nobody listens: a socket file left by an instance that died is removed.
    unlink(socket_path.c_str());
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) return Err(os_error("cannot make a socket"));
    if (bind(server, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 && listen(server, 8) == 0) {
      // The listener now owns the socket; if its thread does not start, its destructor closes the
      // socket and removes the file. Plain new is used because the constructor is private to this
      // friend.
      std::unique_ptr<InstanceListener> listener(new InstanceListener(server, socket_path, std::string(scheme)));
      if (auto answering = listener->start_answering(); !answering) return Err(std::move(answering).error());
      return listener;
    }
    // Saved because close may overwrite errno.
    const int bind_error = errno;
    close(server);
    if (bind_error != EADDRINUSE) {
      errno = bind_error;
      return Err(os_error("cannot listen on " + socket_path.string()));
    }
    // Another launch won the race to bind; hand the link to it instead.
  }
  return Err("cannot become the single instance at " + socket_path.string());
}

InstanceListener::InstanceListener(int socket, std::filesystem::path path, std::string scheme)
    : socket_(socket), path_(std::move(path)), scheme_(std::move(scheme)) {}

// The thread is stopped and joined before the descriptors it polls are closed. This must not run
// on the listener's own thread, which cannot join itself.
InstanceListener::~InstanceListener() {
  if (thread_.joinable()) {
    const char stop = 0;
    [[maybe_unused]] auto written = write(wake_[1], &stop, 1);
    thread_.join();
  }
  close(socket_);
  if (wake_[0] >= 0) close(wake_[0]);
  if (wake_[1] >= 0) close(wake_[1]);
  unlink(path_.c_str());
}

Result<void, std::string> InstanceListener::start_answering() {
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    // Keeps the destructor from closing descriptors that were never opened.
    wake_[0] = wake_[1] = -1;
    return Err(os_error("cannot make the instance listener's pipe"));
  }
  // The thread keeps a pointer to this object, which therefore must not move; the class cannot be
  // copied and is held by unique_ptr.
  auto started = start_named_thread("tolvo-instance", [this] { loop(); });
  if (!started) return Err("cannot start the instance listener: " + started.error());
  thread_ = std::move(*started);
  return Ok{};
}

// Waiting activations are handed over on the calling thread, later ones on the listener's. The
// lock is held throughout, so a new launch cannot overtake the waiting ones, and the handler must
// not call deliver_to itself.
void InstanceListener::deliver_to(std::function<void(Activation)> on_activation) {
  std::lock_guard lock(mutex_);
  on_activation_ = std::move(on_activation);
  for (auto& activation : waiting_) on_activation_(std::move(activation));
  waiting_.clear();
}

void InstanceListener::take(Activation activation) {
  std::lock_guard lock(mutex_);
  if (on_activation_) {
    on_activation_(std::move(activation));
  } else {
    waiting_.push_back(std::move(activation));
  }
}

void InstanceListener::loop() {
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the socket, so stopping wins over a launch that is still waiting.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    serve(client);
    close(client);
  }
}

void InstanceListener::serve(int client) {
  if (!same_user(client)) return;
  set_timeouts(client);
  auto activation = parse_activation(read_message(client), scheme_);
  if (!activation) return;
  // Acknowledged before the handler runs, so the launch does not wait for it. The activation is
  // taken even if the reply cannot be sent.
  write_all(client, acknowledgement);
  take(std::move(*activation));
}

}  // namespace tolvo::shell
