/*
 * Decodes encoded image bytes into tightly packed RGBA pixels with GdkPixbuf, and builds the
 * default window icon that way from the embedded icon pack. Failures travel back as text in the
 * Result, and nothing is cached, so each call for the icon decodes again.
 */
#include "platform/shell/gtk/window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "platform/shell/assets/asset_source.hpp"
#include "platform/shell/assets/packs.hpp"

namespace tolvo::shell {

Result<RgbaImage, std::string> decode_image(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
  // The loader is closed in every case; its error only matters when the data went in.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  if (!written || !closed) {
    std::string message = error ? error->message : "unknown image error";
    if (error) g_error_free(error);
    g_object_unref(loader);
    return Err("cannot read the image: " + message);
  }
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
  // Both branches give a reference this function owns, so the single unref below fits either one.
  // An image without alpha gets a fully opaque channel.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_has_alpha(decoded) ? GDK_PIXBUF(g_object_ref(decoded))
                                                         : gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
  RgbaImage image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  // The source may pad its rows, so they are copied one at a time: at width 32, row 2 goes to byte
  // 256 of rgba but comes from byte 2 * stride.
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(row) * image.width * 4, pixels + row * stride,
                static_cast<std::size_t>(image.width) * 4);
  }
  g_object_unref(pixbuf);
  g_object_unref(loader);
  return image;
}

Result<RgbaImage, std::string> default_window_icon() {
  auto file = AssetSource::embedded({packs::app_icons()}).load("/icons/32x32.png");
  if (!file) return Err(std::string("the window icon is missing from the build"));
  auto image = decode_image(file->bytes);
  if (!image) return image;
  if (image->width != 32 || image->height != 32) return Err(std::string("the window icon is not 32 x 32 pixels"));
  return image;
}

}  // namespace tolvo::shell
