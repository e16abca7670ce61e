// Our StatusNotifierItem: the object /StatusNotifierItem on the session bus under a name of its own, menu-
// less, registered with the watcher whenever one is present.
#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>

#include "platform/base/result.hpp"
#include "platform/tray/tray_icon.hpp"

namespace tolvo::trayicon {

class StatusNotifierItem {
 public:
  // Told whether the item is registered with a watcher now: on registration, on a refused registration
  // and when the watcher leaves the bus.
  using RegisteredHandler = std::function<void(bool)>;

  StatusNotifierItem(GDBusConnection* bus, const TrayIconOptions& options, TrayIcon::ClickHandler on_click,
                     RegisteredHandler on_registered);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Exports the object, claims the bus name and starts watching for the watcher.
  Result<void, std::string> start();
  const std::string& bus_name() const { return bus_name_; }

 private:
  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);
  static void on_name_acquired(GDBusConnection*, const gchar* name, gpointer self);
  static void on_name_lost(GDBusConnection*, const gchar* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar* name, gpointer self);
  static void on_registered(GObject* bus, GAsyncResult* result, gpointer self);

  void register_with_watcher();
  GVariant* property(std::string_view name) const;
  void report(bool registered);

  GDBusConnection* bus_;
  TrayIconOptions options_;
  TrayIcon::ClickHandler on_click_;
  RegisteredHandler on_registered_;
  std::string bus_name_;
  GCancellable* cancel_ = nullptr;
  unsigned object_id_ = 0;
  unsigned name_id_ = 0;
  unsigned watch_id_ = 0;
  bool name_owned_ = false;
  bool watcher_present_ = false;
};

}  // namespace tolvo::trayicon
