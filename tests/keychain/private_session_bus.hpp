// A D-Bus session bus of the test process's own, with no activatable services, and optionally a keyring
// daemon on it whose login keyring lives in a throwaway folder and is unlocked with a throwaway password.
// GLib keeps one session bus connection per process, so a test program starts one bus for all its tests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/result.hpp"

namespace tolvo::testing {

class PrivateSessionBus {
 public:
  // Starts the bus and makes it this process's session bus (DBUS_SESSION_BUS_ADDRESS). Call it before
  // anything in the process touches the session bus.
  static Result<std::unique_ptr<PrivateSessionBus>, std::string> start();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // Starts gnome-keyring-daemon's Secret Service on the bus and waits until its default collection is
  // there and unlocked.
  Result<void, std::string> start_keyring();

  const std::string& address() const { return address_; }
  // The folder that holds the bus socket and the keyring daemon's home.
  const std::filesystem::path& root() const { return root_; }

 private:
  explicit PrivateSessionBus(std::filesystem::path root) : root_(std::move(root)) {}

  std::filesystem::path root_;
  std::string address_;
  pid_t bus_pid_ = -1;
  pid_t keyring_pid_ = -1;
};

// Starts the bus (and the keyring daemon when asked) before the first test of the program and stops it
// after the last. Register it with ::testing::AddGlobalTestEnvironment; fixtures call check_ready().
class SessionBusEnvironment : public ::testing::Environment {
 public:
  explicit SessionBusEnvironment(bool with_keyring) : with_keyring_(with_keyring) {}
  void SetUp() override;
  void TearDown() override;

  // A program the tests need is not installed: they are skipped with this reason.
  const std::optional<std::string>& unavailable() const { return unavailable_; }
  // The programs are there but did not start: the tests fail with this reason.
  const std::optional<std::string>& failure() const { return failure_; }
  PrivateSessionBus& bus() { return *bus_; }

 private:
  bool with_keyring_;
  std::unique_ptr<PrivateSessionBus> bus_;
  std::optional<std::string> unavailable_;
  std::optional<std::string> failure_;
};

// For a fixture's SetUp: skips or fails the test when the environment is not ready.
#define TOLVO_REQUIRE_SESSION_BUS(environment)                                     \
  do {                                                                             \
    if ((environment)->unavailable()) GTEST_SKIP() << *(environment)->unavailable(); \
    if ((environment)->failure()) FAIL() << *(environment)->failure();             \
  } while (false)

// The first of the programs that is not on PATH, if any.
std::optional<std::string> missing_program(std::initializer_list<const char*> programs);

}  // namespace tolvo::testing
