#include "tests/tray/fake_watcher.hpp"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>

namespace tolvo::trayicon::testing {
namespace {

constexpr const char* watcher_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)xml";

// Gives an empty string at the end of the input, which the constructor takes as a failed start.
std::string trimmed_line(FILE* from) {
  char buffer[512] = {};
  if (!fgets(buffer, sizeof buffer, from)) return {};
  std::string line(buffer);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  // With --fork the launched command exits once the daemon is running, so pclose does not wait for
  // the daemon's whole life. The daemon's pid is printed because popen gives no way to reach it
  // later.
  FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
  if (!daemon) return;
  address_ = trimmed_line(daemon);
  const std::string pid = trimmed_line(daemon);
  pclose(daemon);
  if (address_.empty() || pid.empty()) {
    // Clearing a half-read address makes address() report the failure, and pid_ stays -1, so the
    // destructor has nothing to stop.
    address_.clear();
    return;
  }
  pid_ = std::stoi(pid);
  // Has to happen before anything in this process opens the shared session connection, because GIO
  // reads the address when it connects and then reuses that connection.
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);  // the accessibility bridge would look for its own bus on ours
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ <= 0) return;
  // GIO ends the process when its shared session connection closes; this bus closing is expected.
  if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    g_dbus_connection_set_exit_on_close(shared, FALSE);
    g_object_unref(shared);
  }
  kill(pid_, SIGTERM);
}

FakeWatcher::FakeWatcher(const std::string& bus_address) {
  // A separate connection rather than the shared one, so the watcher is a different peer from the
  // item under test. The message bus flag makes it introduce itself to the daemon and receive a
  // unique name.
  bus_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!bus_) return;
  // The node and the table are static because the registered object keeps using them after the
  // constructor returns.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(watcher_xml, nullptr);
  static const GDBusInterfaceVTable vtable{
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer self) {
        const char* service = nullptr;
        // The & form lends a pointer into parameters, so the text is copied into registered_
        // before the invocation is completed.
        g_variant_get(parameters, "(&s)", &service);
        static_cast<FakeWatcher*>(self)->registered_.emplace_back(service);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        (void)method;
      },
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
         gpointer) -> GVariant* {
        if (std::string_view(property) == "ProtocolVersion") return g_variant_new_int32(0);
        // Answers the other declared property, IsStatusNotifierHostRegistered: a host is present.
        return g_variant_new_boolean(TRUE);
      },
      nullptr,
      {}};
  object_id_ = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this,
                                                 nullptr, nullptr);
  // The name is requested asynchronously, so owns_name() stays false until the main loop has run
  // the callback.
  name_id_ = g_bus_own_name_on_connection(
      bus_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeWatcher*>(self)->owned_ = true; },
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeWatcher*>(self)->owned_ = false; }, this,
      nullptr);
}

FakeWatcher::~FakeWatcher() {
  for (GVariant* value : kept_) g_variant_unref(value);
  if (name_id_) g_bus_unown_name(name_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  if (bus_) {
    // Sends what is still queued, such as the release of the name, before the connection is
    // dropped.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
}

GVariant* FakeWatcher::call(const std::string& item, const char* interface, const char* method,
                            GVariant* parameters) {
  // The callback writes into this local value, so it must outlive the call. The call times out
  // after 10 seconds, within the 15 seconds that the loop is pumped.
  struct Answer {
    bool done = false;
    GVariant* value = nullptr;
  } answer;
  g_dbus_connection_call(
      bus_, item.c_str(), "/StatusNotifierItem", interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE,
      10000, nullptr,
      [](GObject* bus, GAsyncResult* result, gpointer data) {
        auto* answer = static_cast<Answer*>(data);
        // A failed or timed-out call gives null, which the callers turn into nullopt or false.
        // Otherwise the caller owns the reply.
        answer->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
        answer->done = true;
      },
      &answer);
  pump_until([&] { return answer.done; }, std::chrono::seconds(15));
  return answer.value;
}

// The values in the returned map are borrowed: kept_ holds their references until the watcher is
// destroyed, so callers must not release them or use them afterwards.
std::optional<std::map<std::string, GVariant*>> FakeWatcher::item_properties(const std::string& item) {
  GVariant* reply = call(item, "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  if (!reply) return std::nullopt;
  kept_.push_back(reply);
  std::map<std::string, GVariant*> properties;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a{sv})", &iter);
  const char* name = nullptr;
  GVariant* value = nullptr;
  // The name is lent by the reply, but each value comes with a new reference, hence both the reply
  // and the values are kept.
  while (g_variant_iter_next(iter, "{&sv}", &name, &value)) {
    kept_.push_back(value);
    properties[name] = value;
  }
  g_variant_iter_free(iter);
  return properties;
}

// True means that the item answered without an error; the content of the reply is dropped.
bool FakeWatcher::call_item(const std::string& item, const char* method, GVariant* parameters) {
  GVariant* reply = call(item, "org.kde.StatusNotifierItem", method, parameters);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

}  // namespace tolvo::trayicon::testing
