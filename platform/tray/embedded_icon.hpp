// The tray icon for XEmbed trays: a GtkStatusIcon with the same image, title and clicks.
#pragma once

#include "platform/tray/tray_icon.hpp"

typedef struct _GtkStatusIcon GtkStatusIcon;

namespace tolvo::trayicon {

class EmbeddedIcon {
 public:
  // Created hidden.
  EmbeddedIcon(const TrayIconOptions& options, TrayIcon::ClickHandler on_click);
  ~EmbeddedIcon();
  EmbeddedIcon(const EmbeddedIcon&) = delete;
  EmbeddedIcon& operator=(const EmbeddedIcon&) = delete;

  void set_visible(bool visible);
  bool visible() const;

 private:
  static int on_button(GtkStatusIcon* icon, void* event, void* self);

  GtkStatusIcon* icon_ = nullptr;
  TrayIcon::ClickHandler on_click_;
};

}  // namespace tolvo::trayicon
