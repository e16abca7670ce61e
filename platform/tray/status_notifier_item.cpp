/*
 * Keeps one tray item on the session bus and hands its clicks to a callback. start() exports the
 * object, asks for a bus name and looks out for the watcher; the answers arrive later as main-loop
 * callbacks that set name_owned_ and watcher_present_. Once both are true, register_with_watcher()
 * makes the call whose outcome reaches the owner through report(). Hosts then read properties and
 * call methods, which GDBus delivers to the two vtable functions. Those callbacks carry a bare
 * pointer to the item, so the destructor has to undo each setup step before the members go.
 */
#include "platform/tray/status_notifier_item.hpp"

#include <unistd.h>

#include <string_view>

#include "platform/tray/icon_pixmap.hpp"

namespace tolvo::trayicon {
namespace {

constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";

constexpr const char* introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* item_interface_info() {
  // Parsed once and kept: GDBus holds on to interface info for as long as the object is exported.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
  return g_dbus_node_info_lookup_interface(node, item_interface);
}

// An image without width or height gives an empty array, not an array holding an empty picture.
// The tooltip relies on this to offer no picture of its own. The result is a floating variant,
// which the caller's own variant or GDBus takes over.
GVariant* pixmaps(const shell::RgbaImage& image) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (image.width > 0 && image.height > 0) {
    const auto argb = argb32_big_endian(image);
    // The pixels are copied into the variant, so argb may end with this block.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", image.width, image.height, bytes);
  }
  return g_variant_builder_end(&list);
}

}  // namespace

// Nothing touches the bus yet. The item takes its own reference to the connection, so the caller
// may drop its one right after construction.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, const TrayIconOptions& options,
                                       TrayIcon::ClickHandler on_click, RegisteredHandler on_registered)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      options_(options),
      on_click_(std::move(on_click)),
      on_registered_(std::move(on_registered)),
      cancel_(g_cancellable_new()) {}

// Cancelling makes a registration call still under way finish as cancelled, which on_registered()
// recognises before it uses the item. An id of 0 means that step was never reached, so an item
// whose start() failed or was never called is also torn down correctly. The connection goes last
// because unregistering the object needs it.
StatusNotifierItem::~StatusNotifierItem() {
  g_cancellable_cancel(cancel_);
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (name_id_) g_bus_unown_name(name_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  g_object_unref(cancel_);
  g_object_unref(bus_);
}

Result<void, std::string> StatusNotifierItem::start() {
  // There is no setter, since every property in the XML is read-only.
  static const GDBusInterfaceVTable vtable{&StatusNotifierItem::on_method_call, &StatusNotifierItem::on_get_property,
                                          nullptr, {}};
  // Exporting comes first because the bus name is built from the object id. With process 4242 and
  // object id 1 the name is "org.kde.StatusNotifierItem-4242-1". If exporting fails, neither the
  // name nor the watch has been set up.
  GError* error = nullptr;
  object_id_ =
      g_dbus_connection_register_object(bus_, item_path, item_interface_info(), &vtable, this, nullptr, &error);
  if (!object_id_) {
    std::string text = std::string("could not put the tray item on the session bus: ") + error->message;
    g_error_free(error);
    return Err(std::move(text));
  }
  // Registration ids are unique on a connection, so the name is unique even with several items.
  bus_name_ = std::string(item_interface) + "-" + std::to_string(::getpid()) + "-" + std::to_string(object_id_);
  // Without queueing, a name that is already taken is reported at once through on_name_lost()
  // instead of waiting for its owner to leave.
  name_id_ = g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                          &StatusNotifierItem::on_name_acquired, &StatusNotifierItem::on_name_lost,
                                          this, nullptr);
  // GIO also calls the vanished handler when the watched name has no owner at the outset. That is
  // how the owner hears that no watcher runs, rather than waiting for good.
  watch_id_ = g_bus_watch_name_on_connection(bus_, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &StatusNotifierItem::on_watcher_appeared,
                                             &StatusNotifierItem::on_watcher_vanished, this, nullptr);
  return Ok{};
}

// Both on_name_acquired() and on_watcher_appeared() call this, as they may come in either order;
// the first call returns early and the second goes through. When a watcher restarts, the name is
// still owned, so its appearance alone is enough to register again.
void StatusNotifierItem::register_with_watcher() {
  if (!name_owned_ || !watcher_present_) return;
  // The call is asynchronous with GDBus's default timeout (-1). Passing cancel_ lets the
  // destructor disarm the callback, which gets a bare pointer to this item.
  g_dbus_connection_call(bus_, watcher_name, watcher_path, watcher_name, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancel_,
                         &StatusNotifierItem::on_registered, this);
}

void StatusNotifierItem::report(bool registered) {
  if (on_registered_) on_registered_(registered);
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->name_owned_ = true;
  item->register_with_watcher();
}

void StatusNotifierItem::on_name_lost(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->name_owned_ = false;
  item->report(false);
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->watcher_present_ = true;
  item->register_with_watcher();
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // With the flag cleared, no registration is tried until a watcher appears again.
  item->watcher_present_ = false;
  item->report(false);
}

void StatusNotifierItem::on_registered(GObject* bus, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply) g_variant_unref(reply);
  // This test has to come before any use of self, which may already be destroyed when the call was
  // cancelled.
  if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;  // the item is gone
  }
  static_cast<StatusNotifierItem*>(self)->report(error == nullptr);
  if (error) g_error_free(error);
}

// Values are built afresh from options_ on each read. A null result means the name is unknown, and
// on_get_property() turns that into a D-Bus error.
GVariant* StatusNotifierItem::property(std::string_view name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(options_.id.c_str());
  if (name == "Title") return g_variant_new_string(options_.title.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return g_variant_new_string("");
  if (name == "IconPixmap") return pixmaps(options_.image);
  if (name == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps({}), options_.title.c_str(), "");
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  return nullptr;
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                              const gchar* name, GError** error, gpointer self) {
  GVariant* value = static_cast<StatusNotifierItem*>(self)->property(name);
  // GDBus expects the error to be set whenever a getter returns null.
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

void StatusNotifierItem::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                        const gchar* method, GVariant* parameters,
                                        GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = method;
  // The hosts send where the click was, in root-window pixels; the icon's own rectangle is theirs.
  IconClick click;
  // Scroll carries an int and a string, so reading its arguments as "(ii)" would not match their
  // type.
  if (name != "Scroll") g_variant_get(parameters, "(ii)", &click.x, &click.y);
  // Answered first: the invocation owns the parameters, and the caller need not wait for the panel.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (name == "Scroll") return;
  // GDBus only passes on methods named in the XML, so what is left for the right button is
  // ContextMenu. Kind, state and size keep their defaults: a single click, button up, with an
  // empty rectangle at the click.
  click.button = name == "Activate"            ? IconClick::Button::left
                 : name == "SecondaryActivate" ? IconClick::Button::middle
                                               : IconClick::Button::right;
  if (item->on_click_) item->on_click_(click);
}

}  // namespace tolvo::trayicon
