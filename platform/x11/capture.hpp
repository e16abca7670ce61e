// Screen capture of a rectangle of the root window.
#pragma once

#include <string>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"
#include "platform/x11/connection.hpp"
#include "platform/x11/geometry.hpp"

namespace tolvo::x11 {

// The pixels of `region` (root-window pixels) as RGBA with alpha 255. The region must be non-empty and lie
// inside the screen. Uses shared memory when the server offers it, else a plain image request. Only
// TrueColor screens are supported.
Result<image::RgbaImage, std::string> capture_region(Connection& connection, const Rect& region);

}  // namespace tolvo::x11
