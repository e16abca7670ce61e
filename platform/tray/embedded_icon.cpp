/*
 * Shows a tray icon through GtkStatusIcon and turns its button events into IconClick values for
 * the handler. The constructor sets the icon up hidden and connects both button signals to one
 * static callback, which finds its object again through the user data pointer.
 */
#include "platform/tray/embedded_icon.hpp"

#include <gtk/gtk.h>

#include "platform/tray/icon_pixmap.hpp"

// GtkStatusIcon is deprecated in GTK 3 but is the only way into an XEmbed tray.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace tolvo::trayicon {
namespace {

IconClick::Button button_of(guint button) {
  switch (button) {
    case 2: return IconClick::Button::middle;
    case 3: return IconClick::Button::right;
    // Button 1 and any extra buttons, such as 8, count as left.
    default: return IconClick::Button::left;
  }
}

}  // namespace

EmbeddedIcon::EmbeddedIcon(const TrayIconOptions& options, TrayIcon::ClickHandler on_click)
    : on_click_(std::move(on_click)) {
  GdkPixbuf* pixbuf = pixbuf_of(options.image);
  icon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
  // The status icon holds its own reference to the pixbuf, so ours is given up.
  g_object_unref(pixbuf);
  gtk_status_icon_set_visible(icon_, FALSE);
  gtk_status_icon_set_name(icon_, options.id.c_str());
  gtk_status_icon_set_title(icon_, options.title.c_str());
  gtk_status_icon_set_tooltip_text(icon_, options.title.c_str());
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(&EmbeddedIcon::on_button), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(&EmbeddedIcon::on_button), this);
}

EmbeddedIcon::~EmbeddedIcon() {
  // The signals carry a bare pointer to this object, so they are cut before anything else is torn
  // down.
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
}

void EmbeddedIcon::set_visible(bool visible) { gtk_status_icon_set_visible(icon_, visible); }
bool EmbeddedIcon::visible() const { return gtk_status_icon_get_visible(icon_); }

int EmbeddedIcon::on_button(GtkStatusIcon* icon, void* event, void* self) {
  const auto* button = static_cast<GdkEventButton*>(event);
  IconClick click;
  // GDK sends the double press after the ordinary second press, so a handler sees plain clicks
  // before the double_click.
  click.kind = button->type == GDK_2BUTTON_PRESS || button->type == GDK_3BUTTON_PRESS ? IconClick::Kind::double_click
                                                                                       : IconClick::Kind::click;
  click.state = button->type == GDK_BUTTON_RELEASE ? IconClick::State::up : IconClick::State::down;
  click.button = button_of(button->button);
  click.physical = false;  // GDK's coordinates
  GdkRectangle area;
  if (gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr)) {
    click.x = area.x;
    click.y = area.y;
    click.width = area.width;
    click.height = area.height;
  } else {
    // Without a known geometry the pointer's position stands in, and the size keeps IconClick's
    // defaults.
    click.x = static_cast<int>(button->x_root);
    click.y = static_cast<int>(button->y_root);
  }
  auto* embedded = static_cast<EmbeddedIcon*>(self);
  if (embedded->on_click_) embedded->on_click_(click);
  // Tells GTK that the event is handled and needs no further processing.
  return TRUE;
}

}  // namespace tolvo::trayicon

G_GNUC_END_IGNORE_DEPRECATIONS
