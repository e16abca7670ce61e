// Renders captures like those taken over the game: usernames drawn as name tags (light text with a dark
// outline) on a busy or a plain background.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"

namespace tolvo::ocr::testing {

struct NameTag {
  std::string text;
  std::string font;  // a Pango family and style, e.g. "DejaVu Sans Bold"
  int pixel_size = 20;
  int x = 0;  // top-left corner of the text's logical extent
  int y = 0;
};

// Where a tag's ink ended up, in capture pixels.
struct InkBox {
  int x = 0, y = 0, width = 0, height = 0;
  double centre_x() const { return x + width / 2.0; }
  double centre_y() const { return y + height / 2.0; }
};

enum class Background { plain, busy };

// The logical width and height the tag's text takes.
std::pair<int, int> measure_tag(const NameTag& tag);

image::RgbImage render_capture(std::uint32_t width, std::uint32_t height, const std::vector<NameTag>& tags,
                               Background background, std::uint32_t seed, std::vector<InkBox>* ink = nullptr);

// One capture of the rendered-names set: the tags drawn (one per row), where their ink ended up, and the tag
// the pointer is on.
struct RenderedCapture {
  image::RgbImage image;
  std::vector<NameTag> tags;
  std::vector<InkBox> ink;
  std::size_t target = 0;
};

// The faces the rendered-names set draws in.
const std::vector<std::string>& rendered_set_fonts();

// Fontconfig draws a face that is not installed in another one without a word; this says so.
Result<void, std::string> face_installed(const std::string& font);

// The set the name reader is measured on, the same every time: 195 captures of 300 by 100 pixels with two or
// three names each (495 in all), 16 to 28 pixels high, on busy and plain backgrounds: 156 in four fonts, then
// 39 in a wide geometric face whose names all have an "_".
std::vector<RenderedCapture> rendered_name_set();

// A valid username made like real ones: whole words, mostly capitalised, at most one "_" between them,
// often digits at the end.
std::string random_username(std::mt19937& rng);

}  // namespace tolvo::ocr::testing
