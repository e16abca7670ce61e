/*
 * Paints the test picture in layers through one cairo context: a gradient background, random
 * shapes and lines, then the name tags last, so that no clutter covers them. The clutter draws its
 * numbers from a Sequence that starts from the same state on every call, which keeps the picture
 * the same from run to run. The context's state is saved before the first layer and restored after
 * the last.
 */
#include "tests/e2e/game/scene.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolvo::game {
namespace {

// A fixed pseudo-random sequence, so every run draws the same scene.
class Sequence {
 public:
  // Steps a linear congruential generator that wraps modulo 2^64, then keeps the top 53 bits, as
  // many as a double holds exactly. The result is at least 0 and below 1.
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53);
  }

 private:
  std::uint64_t state_ = 0x5eed;
};

void draw_sky_and_ground(cairo_t* cr, double width, double height) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, width * 0.3, height);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.25, 0.55, 0.85);
  cairo_pattern_add_color_stop_rgb(sky, 0.45, 0.55, 0.75, 0.45);
  cairo_pattern_add_color_stop_rgb(sky, 0.5, 0.30, 0.55, 0.20);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.45, 0.35, 0.20);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
}

// Buildings, cars and scenery: blocks of many colours and sizes.
void draw_clutter(cairo_t* cr, double width, double height) {
  Sequence random;
  for (int i = 0; i < 90; ++i) {
    double x = random.next() * width;
    double y = random.next() * height;
    double w = 10 + random.next() * width / 6;
    double h = 10 + random.next() * height / 5;
    cairo_set_source_rgba(cr, random.next(), random.next(), random.next(), 0.55 + random.next() * 0.45);
    if (i % 3 == 0) {
      cairo_arc(cr, x, y, w / 3, 0, 2 * M_PI);
    } else {
      cairo_rectangle(cr, x, y, w, h);
    }
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 3);
  for (int i = 0; i < 25; ++i) {
    cairo_set_source_rgb(cr, random.next(), random.next(), random.next());
    cairo_move_to(cr, random.next() * width, random.next() * height);
    cairo_line_to(cr, random.next() * width, random.next() * height);
    cairo_stroke(cr);
  }
}

void draw_name_tag(cairo_t* cr, const NameTag& tag, double font_size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, font_size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, tag.name.c_str(), &extents);
  // Centres the ink rather than the text origin, which the bearings separate. For x 200, x_bearing
  // 2 and width 100 the origin goes to 148 and the ink spans 150 to 250.
  const double left = tag.x - (extents.x_bearing + extents.width / 2);
  const double baseline = tag.y - (extents.y_bearing + extents.height / 2);
  cairo_new_path(cr);
  cairo_move_to(cr, left, baseline);
  cairo_text_path(cr, tag.name.c_str());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A stroke straddles the glyph's edge. At size 18 it is 3 pixels wide, and the fill then covers
  // the inner half, leaving 1.5 as outline.
  cairo_set_line_width(cr, std::max(2.0, font_size / 6));
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.08);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_fill(cr);
}

}  // namespace

void draw_scene(cairo_t* cr, const GameOptions& options) {
  const double width = options.width;
  const double height = options.height;
  cairo_save(cr);
  draw_sky_and_ground(cr, width, height);
  draw_clutter(cr, width, height);
  for (const NameTag& tag : options.names) draw_name_tag(cr, tag, options.font_size);
  cairo_restore(cr);
}

}  // namespace tolvo::game
