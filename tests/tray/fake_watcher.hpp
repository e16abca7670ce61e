// A private session bus for one test program, and a StatusNotifierWatcher on it that records who
// registers and can read an item's properties and click it.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/main_loop.hpp"

namespace tolvo::trayicon::testing {

using main_loop::pump_until;

// Starts a dbus-daemon of its own and points DBUS_SESSION_BUS_ADDRESS at it; stops it when destroyed.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  // Empty when the daemon could not be started.
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  int pid_ = -1;
};

// Owns org.kde.StatusNotifierWatcher on a connection of its own while it lives.
class FakeWatcher {
 public:
  explicit FakeWatcher(const std::string& bus_address);
  ~FakeWatcher();
  FakeWatcher(const FakeWatcher&) = delete;
  FakeWatcher& operator=(const FakeWatcher&) = delete;

  bool owns_name() const { return owned_; }
  const std::vector<std::string>& registered() const { return registered_; }

  // Each call pumps the main loop until the item answers, since the item may live on the same loop.
  std::optional<std::map<std::string, GVariant*>> item_properties(const std::string& item);
  bool call_item(const std::string& item, const char* method, GVariant* parameters);

 private:
  GVariant* call(const std::string& item, const char* interface, const char* method, GVariant* parameters);

  GDBusConnection* bus_ = nullptr;
  unsigned object_id_ = 0;
  unsigned name_id_ = 0;
  bool owned_ = false;
  std::vector<std::string> registered_;
  std::vector<GVariant*> kept_;
};

}  // namespace tolvo::trayicon::testing
