/*
 * Plays the desktop notification service on a message bus, with a GLib main loop on a thread of
 * its own. start() connects, registers the object, starts the thread and requests the name last,
 * so a client that finds the name finds a server able to answer. on_method runs on the loop thread
 * and shares capabilities_ and calls_ with the test's thread under mutex_; each recorded call
 * wakes wait_for through changed_. The destructor stops the loop and joins the thread before it
 * releases what they use.
 */
#include "tests/notify/fake_notification_server.hpp"

#include <gio/gio.h>

namespace tolvo::testing {
namespace {

// GDBus checks incoming calls against this description, so on_method is reached only for these
// four methods and with arguments of these types.
constexpr const char* introspection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

}  // namespace

void FakeNotificationServer::on_method(GDBusConnection*, const char*, const char*, const char*,
                                       const char* method, GVariant* parameters,
                                       GDBusMethodInvocation* invocation, void* user_data) {
  // The pointer given as user data when the object was registered.
  auto* self = static_cast<FakeNotificationServer*>(user_data);
  std::string name(method);
  if (name == "GetCapabilities") {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    {
      std::lock_guard lock(self->mutex_);
      for (const auto& capability : self->capabilities_) g_variant_builder_add(&list, "s", capability.c_str());
    }
    // g_variant_new consumes the builder, so it needs no clearing afterwards.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
  } else if (name == "Notify") {
    const char* app_name = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    // The & makes the strings borrowed from parameters, so they are not freed here and must be
    // copied before the call ends, which push_back does. Null skips an argument.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app_name, nullptr, nullptr, &summary, &body, nullptr,
                  nullptr, nullptr);
    unsigned id = 0;
    {
      std::lock_guard lock(self->mutex_);
      self->calls_.push_back({app_name, summary, body});
      // Taken after the push, so the first id is 1; the protocol does not allow 0. The numbering
      // starts over after forget_calls().
      id = static_cast<unsigned>(self->calls_.size());
    }
    // Signalled after the lock is released, so a woken wait_for does not run straight into a held
    // mutex.
    self->changed_.notify_all();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (name == "CloseNotification") {
    // Null stands for an empty reply, as this method returns no values.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    // Only GetServerInformation is left at this point.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "tests", "1.0", "1.2"));
  }
}

Result<std::unique_ptr<FakeNotificationServer>, std::string> FakeNotificationServer::start(
    const std::string& address) {
  // The constructor is private, which rules out make_unique. From here on each early return runs
  // the destructor, which therefore checks how far the setup got.
  std::unique_ptr<FakeNotificationServer> server(new FakeNotificationServer());
  server->capabilities_ = {"body", "body-markup"};
  GError* error = nullptr;
  // A connection of the server's own, not the process-wide shared one, so the destructor can close
  // it without cutting off others. The message bus flag makes GDBus register with the bus daemon,
  // which is needed before a name can be requested.
  server->connection_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (server->connection_ == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    return Err{"fake notification server could not connect: " + message};
  }

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
  static const GDBusInterfaceVTable vtable = {
      &FakeNotificationServer::on_method, nullptr, nullptr, {}};
  // Method calls are dispatched in the context that is the default while registering: the server's own.
  server->context_ = g_main_context_new();
  server->loop_ = g_main_loop_new(server->context_, FALSE);
  g_main_context_push_thread_default(server->context_);
  server->registration_ = g_dbus_connection_register_object(server->connection_, "/org/freedesktop/Notifications",
                                                            node->interfaces[0], &vtable, server.get(), nullptr,
                                                            &error);
  g_main_context_pop_thread_default(server->context_);
  g_dbus_node_info_unref(node);
  if (server->registration_ == 0) {
    std::string message = error->message;
    g_error_free(error);
    return Err{"fake notification server could not register: " + message};
  }
  // Runs before the name is requested, so calls are answered as soon as clients can find the
  // server. The lambda holds only the loop pointer, which stays valid until after the join.
  server->thread_ = std::thread([loop = server->loop_] { g_main_loop_run(loop); });

  GVariant* reply = g_dbus_connection_call_sync(server->connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    return Err{"fake notification server could not take its name: " + message};
  }
  unsigned result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  // The call itself can succeed without the name being granted, so the result code is checked
  // separately and shown in the message.
  if (result != 1) return Err{"fake notification server could not take its name (" + std::to_string(result) + ")"};
  return server;
}

FakeNotificationServer::~FakeNotificationServer() {
  // Comes first so that no further calls are accepted for an object that is going away.
  if (registration_ != 0) g_dbus_connection_unregister_object(connection_, registration_);
  if (loop_ != nullptr) {
    // Quit from inside the loop, so a loop that has not begun to run yet cannot miss it.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // on_method uses the mutex and the vectors, so the thread must have ended before the members
    // are destroyed.
    if (thread_.joinable()) thread_.join();
    g_main_loop_unref(loop_);
  }
  if (connection_ != nullptr) {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  if (context_ != nullptr) g_main_context_unref(context_);
}

void FakeNotificationServer::set_capabilities(std::vector<std::string> capabilities) {
  std::lock_guard lock(mutex_);
  capabilities_ = std::move(capabilities);
}

std::vector<FakeNotificationServer::Call> FakeNotificationServer::wait_for(std::size_t count,
                                                                           std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The condition is tested before waiting, so calls that came earlier count at once. The mutex is
  // released during the wait, which lets on_method add more.
  changed_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
  return calls_;
}

void FakeNotificationServer::forget_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace tolvo::testing
