// Icon images in the forms the two trays take.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shell/gtk/window_icon.hpp"

typedef struct _GdkPixbuf GdkPixbuf;

namespace tolvo::trayicon {

// ARGB32 in network byte order, the pixel format of a StatusNotifierItem's IconPixmap.
std::vector<std::uint8_t> argb32_big_endian(const shell::RgbaImage& image);

// A new pixbuf (owned by the caller) with a copy of the image.
GdkPixbuf* pixbuf_of(const shell::RgbaImage& image);

}  // namespace tolvo::trayicon
