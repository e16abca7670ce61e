/*
 * Repacks an RGBA image as the bytes or the pixbuf that a tray icon needs.
 */
#include "platform/tray/icon_pixmap.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace tolvo::trayicon {

std::vector<std::uint8_t> argb32_big_endian(const shell::RgbaImage& image) {
  std::vector<std::uint8_t> argb(image.rgba.size());
  // Alpha moves to the front: R, G, B, A of 10, 20, 30, 255 becomes 255, 10, 20, 30.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    argb[i] = image.rgba[i + 3];
    argb[i + 1] = image.rgba[i];
    argb[i + 2] = image.rgba[i + 1];
    argb[i + 3] = image.rgba[i + 2];
  }
  return argb;
}

GdkPixbuf* pixbuf_of(const shell::RgbaImage& image) {
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
  // The pixbuf keeps its own reference to the bytes.
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace tolvo::trayicon
