/*
 * Chooses between the two forms of the tray icon and switches as registration changes. create()
 * builds the hidden fallback first, then starts the bus item, whose reports drive
 * registered_changed(); until the first report the mode stays pending and neither icon shows.
 */
#include "platform/tray/tray_icon.hpp"

#include <gio/gio.h>

#include "platform/tray/embedded_icon.hpp"
#include "platform/tray/status_notifier_item.hpp"

namespace tolvo::trayicon {
namespace {

class DesktopTrayIcon final : public TrayIcon {
 public:
  DesktopTrayIcon(const TrayIconOptions& options, ClickHandler on_click) : embedded_(options, std::move(on_click)) {}

  Result<void, std::string> start(GDBusConnection* bus, const TrayIconOptions& options, ClickHandler on_click) {
    item_ = std::make_unique<StatusNotifierItem>(bus, options, std::move(on_click),
                                                 [this](bool registered) { registered_changed(registered); });
    return item_->start();
  }

  // The fallback shows whenever the item is not registered, so the icon is never in both trays.
  void registered_changed(bool registered) {
    mode_ = registered ? TrayMode::status_notifier : TrayMode::embedded;
    embedded_.set_visible(!registered);
  }

  TrayMode mode() const override { return mode_; }
  std::string bus_name() const override { return item_ ? item_->bus_name() : std::string(); }

 private:
  // Declared before item_ and so destroyed after it: the item's handler calls into embedded_.
  EmbeddedIcon embedded_;
  std::unique_ptr<StatusNotifierItem> item_;
  TrayMode mode_ = TrayMode::pending;
};

}  // namespace

Result<std::unique_ptr<TrayIcon>, std::string> TrayIcon::create(TrayIconOptions options, ClickHandler on_click) {
  // on_click is copied here because the bus item needs it too.
  auto icon = std::make_unique<DesktopTrayIcon>(options, on_click);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // A missing session bus is no failure to the caller: no report will ever come, so the fallback
  // is shown right away.
  if (!bus) {
    g_error_free(error);
    icon->registered_changed(false);
    return std::unique_ptr<TrayIcon>(std::move(icon));
  }
  auto started = icon->start(bus, options, std::move(on_click));
  g_object_unref(bus);
  if (!started) return Err(started.error());
  return std::unique_ptr<TrayIcon>(std::move(icon));
}

}  // namespace tolvo::trayicon
