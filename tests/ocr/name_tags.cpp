/*
 * Draws usernames with Pango and cairo and hands them back as RGB images together with the place
 * of their ink. For the rendered set, make_tags picks names, measures them and gives each a row,
 * then render_capture paints a background and draws the tags over it. Random choices come from
 * generators with fixed seeds, so the number and order of draws decide what the set contains: an
 * extra draw changes the captures that follow from the same generator.
 */
#include "tests/ocr/name_tags.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace tolvo::ocr::testing {
namespace {

// Owns the three handles and releases them in reverse order of creation when the scope ends. It
// must not be copied, since each copy would release them again.
struct LayoutOnSurface {
  cairo_surface_t* surface;
  cairo_t* cr;
  PangoLayout* layout;
  ~LayoutOnSurface() {
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void set_tag(PangoLayout* layout, const NameTag& tag) {
  PangoFontDescription* font = pango_font_description_from_string(tag.font.c_str());
  // An absolute size is in device units, PANGO_SCALE to the pixel, so the text height does not
  // depend on a screen resolution.
  pango_font_description_set_absolute_size(font, tag.pixel_size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  // The layout keeps its own copy of the description, so this one can go at once.
  pango_font_description_free(font);
  pango_layout_set_text(layout, tag.text.c_str(), -1);
}

void paint_busy(cairo_t* cr, std::uint32_t width, std::uint32_t height, std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // A sky-to-ground gradient, then blocks and discs in game-like colours.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, height);
  cairo_pattern_add_color_stop_rgb(sky, 0, unit(rng), unit(rng), unit(rng));
  cairo_pattern_add_color_stop_rgb(sky, 1, unit(rng), unit(rng), unit(rng));
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  for (int i = 0; i < 40; ++i) {
    // An opacity between 0.5 and 1 lets earlier shapes show through later ones.
    cairo_set_source_rgba(cr, unit(rng), unit(rng), unit(rng), 0.5 + 0.5 * unit(rng));
    const double x = unit(rng) * width, y = unit(rng) * height, size = 4 + unit(rng) * 40;
    if (i % 2 == 0) cairo_rectangle(cr, x, y, size, size * (0.3 + unit(rng)));
    else cairo_arc(cr, x, y, size / 2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

using NameMaker = std::string (*)(std::mt19937&);

// A name made like real ones that has an "_" between two words.
std::string random_username_with_underscore(std::mt19937& rng) {
  // Draws again until a name has an underscore; single-word names never have one, so several tries
  // are normal, and each uses up numbers from the generator.
  for (;;) {
    std::string name = random_username(rng);
    if (name.find('_') != std::string::npos) return name;
  }
}

// Two or three tags, one per row, each fitting the capture.
std::vector<NameTag> make_tags(std::mt19937& rng, int pixel_size, const std::string& font, NameMaker make_name) {
  // Sizes up to 22 get three rows of 33 pixels, larger ones two rows of 50. The 100 here and the
  // 290 and 296 below assume a capture of 300 by 100.
  const int count = pixel_size <= 22 ? 3 : 2;
  const int row_height = 100 / count;
  std::vector<NameTag> tags;
  for (int row = 0; row < count; ++row) {
    NameTag tag{make_name(rng), font, pixel_size, 0, 0};
    auto [w, h] = measure_tag(tag);
    // A width of at most 290 keeps the range for x below valid: its upper end, 296 - w, is then at
    // least 6 and stays above the lower end of 4.
    while (w > 290) {
      tag.text = make_name(rng);
      std::tie(w, h) = measure_tag(tag);
    }
    tag.x = std::uniform_int_distribution<int>(4, 296 - w)(rng);
    // Centres the text in its row: a height of 27 in a row of 33 starts 3 pixels down. Text taller
    // than the row starts at the row's top.
    tag.y = row * row_height + std::max(0, (row_height - h) / 2);
    tags.push_back(tag);
  }
  return tags;
}

}  // namespace

// The order matters: rendered_name_set picks faces by index and treats the last as the wide one.
const std::vector<std::string>& rendered_set_fonts() {
  static const std::vector<std::string> fonts{"DejaVu Sans Bold", "Liberation Sans Bold", "Nimbus Sans Bold",
                                              "DejaVu Sans Condensed Bold", "URW Gothic Semi-Bold"};
  return fonts;
}

// Asks Pango for the font it would really load, reads that font's description back and compares it
// with the wanted one. Bold is 700 and semi-bold 600, a difference of 100, so those two still
// count as different faces. The size plays no part in the comparison.
Result<void, std::string> face_installed(const std::string& font) {
  PangoFontDescription* wanted = pango_font_description_from_string(font.c_str());
  pango_font_description_set_absolute_size(wanted, 20 * PANGO_SCALE);
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoFont* loaded = pango_context_load_font(context, wanted);
  PangoFontDescription* drawn = loaded ? pango_font_describe(loaded) : nullptr;
  // Weights and widths within a step: fontconfig's and Pango's scales round a face's own figures apart
  // (a condensed face reads back as semi-condensed).
  const bool same =
      drawn &&
      g_ascii_strcasecmp(pango_font_description_get_family(wanted), pango_font_description_get_family(drawn)) == 0 &&
      std::abs(pango_font_description_get_weight(wanted) - pango_font_description_get_weight(drawn)) < 100 &&
      pango_font_description_get_style(wanted) == pango_font_description_get_style(drawn) &&
      std::abs(pango_font_description_get_stretch(wanted) - pango_font_description_get_stretch(drawn)) <= 1;
  // Stays as it is when no font could be loaded, so the message is complete in that case too.
  std::string drawn_as = "nothing";
  if (drawn) {
    // The message is about the face, so the size set above is taken out of the text.
    pango_font_description_unset_fields(drawn, PANGO_FONT_MASK_SIZE);
    char* text = pango_font_description_to_string(drawn);
    drawn_as = text;
    g_free(text);
    pango_font_description_free(drawn);
  }
  if (loaded) g_object_unref(loaded);
  g_object_unref(context);
  pango_font_description_free(wanted);
  if (same) return Ok{};
  return Err("the face \"" + font + "\" is not installed (drawn as \"" + drawn_as + "\")");
}

std::vector<RenderedCapture> rendered_name_set() {
  const std::vector<std::string>& fonts = rendered_set_fonts();
  constexpr std::size_t wide_face = 4;  // the last; the four before it take turns
  constexpr int first_captures = 156;  // 12 per text size, three of each of the first four fonts
  constexpr int wide_captures = 39;    // then three per text size in a wide geometric face, every name with "_"
  std::vector<RenderedCapture> set;
  auto add = [&set](std::mt19937& rng, int index, const std::string& font, NameMaker make_name) {
    const int pixel_size = 16 + index % 13;  // 16 … 28
    // Thirteen sizes are an odd number, so a size changes background from one round to the next:
    // size 16 is busy at index 0 and plain at index 13.
    const Background background = index % 2 == 0 ? Background::busy : Background::plain;
    RenderedCapture capture;
    capture.tags = make_tags(rng, pixel_size, font, make_name);
    // The background is seeded with the index, not drawn from rng, so changes to the painting
    // leave the names and positions alone.
    capture.image = render_capture(300, 100, capture.tags, background, static_cast<std::uint32_t>(index), &capture.ink);
    // Index 7 has size 23 and so two tags, which makes the second one the target.
    capture.target = static_cast<std::size_t>(index) % capture.tags.size();
    set.push_back(std::move(capture));
  };
  // The wide face has a stream of its own, so the captures before it stay as they were.
  std::mt19937 rng(20261216), wide_rng(20261217);
  // The face changes after each full round of 13 sizes: indices 0 to 12 use the first, 13 to 25
  // the second, and 52 starts again with the first.
  for (int index = 0; index < first_captures; ++index)
    add(rng, index, fonts[static_cast<std::size_t>(index / 13) % wide_face], random_username);
  for (int index = first_captures; index < first_captures + wide_captures; ++index)
    add(wide_rng, index, fonts[wide_face], random_username_with_underscore);
  return set;
}

// One pixel of surface is enough, as nothing is drawn. The same set_tag as in render_capture keeps
// the measured size in line with the drawn text.
std::pair<int, int> measure_tag(const NameTag& tag) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(surface);
  LayoutOnSurface owner{surface, cr, pango_cairo_create_layout(cr)};
  set_tag(owner.layout, tag);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(owner.layout, &w, &h);
  return {w, h};
}

image::RgbImage render_capture(std::uint32_t width, std::uint32_t height, const std::vector<NameTag>& tags,
                               Background background, std::uint32_t seed, std::vector<InkBox>* ink) {
  std::mt19937 rng(seed);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
  cairo_t* cr = cairo_create(surface);
  LayoutOnSurface owner{surface, cr, pango_cairo_create_layout(cr)};

  if (background == Background::busy) {
    paint_busy(cr, width, height, rng);
  } else {
    std::uniform_real_distribution<double> shade(0.25, 0.75);
    cairo_set_source_rgb(cr, shade(rng), shade(rng), shade(rng));
    cairo_paint(cr);
  }

  // Emptied first, so that entry i belongs to tag i even if the caller reuses the vector.
  if (ink) ink->clear();
  for (const NameTag& tag : tags) {
    set_tag(owner.layout, tag);
    cairo_move_to(cr, tag.x, tag.y);
    pango_cairo_layout_path(cr, owner.layout);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The stroke is centred on the letter's edge, so half its width shows outside: size 28 gives
    // 3.5 pixels, and sizes up to 16 get the minimum of 2.
    cairo_set_line_width(cr, std::max(2.0, tag.pixel_size / 8.0));
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.07);
    // Keeps the path for the fill, which covers the inner half of the stroke; in the other order
    // the outline would eat into the letters. The fill then clears the path for the next tag.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_fill(cr);
    if (ink) {
      PangoRectangle ink_rect, logical;
      pango_layout_get_pixel_extents(owner.layout, &ink_rect, &logical);
      // Pango gives the ink relative to the layout's corner, hence the added tag position. The
      // outline around the letters is not counted.
      ink->push_back({tag.x + ink_rect.x, tag.y + ink_rect.y, ink_rect.width, ink_rect.height});
    }
  }
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);

  image::RgbImage out(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Rows can be padded, so the step between them comes from cairo and not from the width.
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // RGB24 is a native-endian 32-bit word: blue, green, red, unused in memory on little-endian machines.
      const unsigned char* px = data + static_cast<std::size_t>(y) * stride + x * 4;
      std::uint8_t* o = out.pixel(x, y);
      o[0] = px[2];
      o[1] = px[1];
      o[2] = px[0];
    }
  }
  return out;
}

std::string random_username(std::mt19937& rng) {
  // Built like most real names: one to three whole words, usually capitalised, now and then one "_" between
  // words, often a number at the end.
  static const std::vector<std::string> words{
      "cool", "dark", "fire", "storm", "shadow", "gamer", "pro", "ninja", "wolf", "king", "queen", "sky", "red",
      "blue", "ghost", "rapid", "tiger", "hyper", "sniper", "turbo", "cyber", "nova", "frost", "blaze", "echo",
      "pixel", "rogue", "titan", "venom", "zen", "ace", "mad", "jet", "max", "neo", "dash", "bear", "fox", "hawk"};
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> word_count(1, 3), coin(0, 3), digit(0, 9);
  for (;;) {
    std::string name;
    const int count = word_count(rng);
    for (int i = 0; i < count; ++i) {
      std::string word = words[pick(rng)];
      // Three words in four are capitalised. The shift works on lower-case ASCII only, which all
      // the words are.
      if (coin(rng) != 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
      // One chance in four at each gap, until the name has its underscore; after that no number is
      // drawn here.
      if (i > 0 && name.find('_') == std::string::npos && coin(rng) == 0) name += '_';
      name += word;
    }
    for (int digits = coin(rng); digits > 0; --digits) name += static_cast<char>('0' + digit(rng));
    // Three six-letter words, an underscore and three digits make 22 characters and are drawn
    // again. The shortest words have three letters, so only the upper limit rejects names.
    if (name.size() >= 3 && name.size() <= 20) return name;
  }
}

}  // namespace tolvo::ocr::testing
