/*
 * Runs a private D-Bus daemon, and on request a gnome-keyring-daemon, as child processes for the
 * tests. SetUp() looks for the programs, then start() makes a temporary folder, writes the bus
 * configuration, spawns the bus and publishes its address. start_keyring() has to come after that,
 * because it uses the folder and the address. The bus object holds the folder and the process ids
 * as soon as they exist, so its destructor cleans up after a failed start as well as after a full
 * run.
 */
#include "tests/keychain/private_session_bus.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <vector>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace tolvo::testing {
namespace {

using namespace std::chrono_literals;

// Applies separately to the wait for the bus address and to the wait for the keyring, so a slow
// start can take up to twice this.
constexpr auto ready_timeout = 15s;

// Tries each PATH folder in turn. With "/a:/b" the pieces start at 0 and 3, and the next start, 6,
// is past the size of 5 and ends the loop. An empty piece yields the bare program name, which is
// looked up in the current folder.
bool on_path(const std::string& program) {
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    auto candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The process environment with some variables replaced.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // Inherited entries with an overridden name are dropped here, so the child never sees two
    // values for one name.
    if (!overrides.contains(std::string(text.substr(0, text.find('='))))) out.emplace_back(text);
  }
  for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
  return out;
}

// Builds the null-terminated array that argv and envp need. The pointers refer into `texts`, which
// must stay alive and unchanged while they are used.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// Starts `argv` with its stdin and/or stdout connected to pipes (-1 leaves a stream alone) and stderr
// silenced; the daemons complain about resource limits they may not raise.
Result<pid_t, std::string> spawn(std::vector<std::string> argv, std::vector<std::string> env, int stdin_fd,
                                 int stdout_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made by dup2 does not inherit close-on-exec, so the child keeps its standard
  // stream while the original pipe ends, opened with O_CLOEXEC, close at exec.
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  auto args = pointers(argv);
  auto envp = pointers(env);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so `rc` is used here and not errno.
  if (rc != 0) return Err{"could not start " + argv[0] + ": " + std::strerror(rc)};
  return pid;
}

// The guard matters because kill() with 0 or -1 addresses whole groups of processes. Waiting reaps
// the child and makes sure it has ended before the caller goes on; the reset to -1 makes a second
// call do nothing.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

// Reads one line from `fd`, waiting at most `ready_timeout`.
Result<std::string, std::string> read_line(int fd) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + ready_timeout;
  while (line.find('\n') == std::string::npos) {
    // The remaining time is worked out anew on each round, so an address arriving in small pieces
    // cannot stretch the total wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
      return Err{std::string("dbus-daemon printed no address")};
    }
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    // Zero bytes means the write end was closed, which happens when the daemon exits.
    if (n <= 0) return Err{std::string("dbus-daemon ended before printing its address")};
    line.append(buffer, static_cast<std::size_t>(n));
  }
  return line.substr(0, line.find('\n'));
}

// Joins four random numbers as decimal digits, so the password holds no newline or other special
// character.
std::string throwaway_password() {
  std::random_device random;
  std::string out;
  for (int i = 0; i < 4; ++i) out += std::to_string(random());
  return out;
}

// Whether the keyring daemon's default collection exists and is unlocked, asked on a connection of its
// own so the process's shared one is left alone.
bool default_collection_ready(GDBusConnection* connection) {
  // Auto-start is off so that polling does not itself ask the bus to launch a service. While
  // nobody owns the name yet, the call yields null and the caller tries again.
  GVariant* alias = g_dbus_connection_call_sync(
      connection, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
      "ReadAlias", g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000,
      nullptr, nullptr);
  if (alias == nullptr) return false;
  const char* path = nullptr;
  // "&o" borrows the string from `alias`, which is why `alias` is released only after the second
  // call has used the path.
  g_variant_get(alias, "(&o)", &path);
  bool ready = false;
  // The service answers "/" when no collection carries the alias, so there is nothing to ask about
  // yet.
  if (std::strcmp(path, "/") != 0) {
    GVariant* locked = g_dbus_connection_call_sync(
        connection, "org.freedesktop.secrets", path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
    if (locked != nullptr) {
      GVariant* inner = nullptr;
      g_variant_get(locked, "(v)", &inner);
      ready = !g_variant_get_boolean(inner);
      g_variant_unref(inner);
      g_variant_unref(locked);
    }
  }
  g_variant_unref(alias);
  return ready;
}

}  // namespace

std::optional<std::string> missing_program(std::initializer_list<const char*> programs) {
  for (const char* program : programs) {
    if (!on_path(program)) return std::string(program);
  }
  return std::nullopt;
}

Result<std::unique_ptr<PrivateSessionBus>, std::string> PrivateSessionBus::start() {
  // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvo-bus-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return Err{std::string("could not make a folder for the bus")};
  // The constructor is private, out of reach of std::make_unique, hence the plain new.
  std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus(pattern));

  auto config = bus->root_ / "session.conf";
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before the daemon is started.
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:dir=" << bus->root_.string() << "</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return Err{std::string("could not make a pipe")};
  auto pid = spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"},
                   environment_with({}), -1, out[1]);
  // The parent must give up its write end. Otherwise a daemon that dies early would never show as
  // end of file, and read_line() would wait out its full timeout.
  close(out[1]);
  if (!pid) {
    close(out[0]);
    return Err{pid.error()};
  }
  bus->bus_pid_ = *pid;
  auto address = read_line(out[0]);
  close(out[0]);
  if (!address) return Err{address.error()};
  bus->address_ = *address;
  // Set only once the address is known, so a failed start leaves the process's own variable as it
  // was.
  setenv("DBUS_SESSION_BUS_ADDRESS", bus->address_.c_str(), 1);
  return bus;
}

Result<void, std::string> PrivateSessionBus::start_keyring() {
  auto home = root_ / "home";
  auto runtime = root_ / "run";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  // Leaves access for the owner alone, as the XDG rules require of a runtime folder.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return Err{std::string("could not make a pipe")};
  // The home and XDG folders all point below root_, which keeps the daemon away from the keyring
  // of the user who runs the tests.
  auto env = environment_with({{"HOME", home.string()},
                               {"XDG_DATA_HOME", (home / "data").string()},
                               {"XDG_CONFIG_HOME", (home / "config").string()},
                               {"XDG_CACHE_HOME", (home / "cache").string()},
                               {"XDG_RUNTIME_DIR", runtime.string()},
                               {"DBUS_SESSION_BUS_ADDRESS", address_},
                               {"GNOME_KEYRING_CONTROL", ""}});
  auto pid = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, env, in[0], -1);
  close(in[0]);
  if (!pid) {
    close(in[1]);
    return Err{pid.error()};
  }
  keyring_pid_ = *pid;
  std::string password = throwaway_password();
  bool written = write(in[1], password.data(), password.size()) == static_cast<ssize_t>(password.size());
  // The daemon reads the password from its stdin up to end of file, so closing this end is what
  // completes the handover.
  close(in[1]);
  if (!written) return Err{std::string("could not hand the keyring its password")};

  // The message bus flag makes GLib send the Hello call that a bus expects before other messages.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection == nullptr) return Err{std::string("could not connect to the private bus")};
  auto deadline = std::chrono::steady_clock::now() + ready_timeout;
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // Notices a daemon that has already exited instead of polling until the deadline. This call
    // reaps it, so the id is cleared to keep stop() from signalling a number the system may have
    // reused.
    if (waitpid(keyring_pid_, &status, WNOHANG) == keyring_pid_) {
      keyring_pid_ = -1;
      break;
    }
    ready = default_collection_ready(connection);
    if (!ready) std::this_thread::sleep_for(50ms);
  }
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  if (!ready) return Err{std::string("gnome-keyring-daemon did not offer an unlocked default collection")};
  return Ok{};
}

PrivateSessionBus::~PrivateSessionBus() {
  // GLib ends a process whose shared session connection closes unless told otherwise.
  GDBusConnection* shared = address_.empty() ? nullptr : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (shared != nullptr) {
    g_dbus_connection_set_exit_on_close(shared, FALSE);
    g_object_unref(shared);
  }
  // The keyring goes first, while its bus is still up. Both waits finish before the folder is
  // removed, so neither daemon can still be writing into it.
  stop(keyring_pid_);
  stop(bus_pid_);
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// Records problems instead of asserting: a missing program becomes a reason to skip, a failed
// start a reason to fail. If just the keyring fails, bus_ stays set and TearDown() still stops the
// bus.
void SessionBusEnvironment::SetUp() {
  if (auto missing = missing_program({"dbus-daemon"})) {
    unavailable_ = *missing + " is not installed";
    return;
  }
  if (with_keyring_) {
    if (auto missing = missing_program({"gnome-keyring-daemon"})) {
      unavailable_ = *missing + " is not installed";
      return;
    }
  }
  auto bus = PrivateSessionBus::start();
  if (!bus) {
    failure_ = bus.error();
    return;
  }
  bus_ = std::move(*bus);
  if (with_keyring_) {
    auto keyring = bus_->start_keyring();
    if (!keyring) failure_ = keyring.error();
  }
}

void SessionBusEnvironment::TearDown() { bus_.reset(); }

}  // namespace tolvo::testing
