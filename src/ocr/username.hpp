// Usernames offered by a capture: readings are cleaned, joined with their neighbours on the same line,
// checked against the Roblox username rule, merged when they name the same user, and scored by nearness
// to the pointer and by shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/codec.hpp"
#include "src/ocr/paddle/recognition.hpp"

namespace tolvo::ocr {

// A rectangle: in pixels of the captured image for a candidate's box, in global display points for a
// captured region or a display's bounds.
struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const ScreenRect&) const = default;
};

struct Candidate {
  // As written, case kept.
  std::string username;
  // The reading's text before cleaning; for a joined pair both texts separated by one space.
  std::string raw;
  ScreenRect bbox;
  // From the box centre to the pointer, divided by the capture's diagonal.
  float centre_distance = 0;
  // 0 … 1 for a reading, 2 … 3 once matched with the roster.
  float score = 0;
  // The text carried a leading "@".
  bool from_mention = false;

  bool operator==(const Candidate&) const = default;
};

// 3 to 20 characters, each an ASCII letter, digit or "_"; "_" at most once and neither first nor last.
bool is_valid_username(std::string_view text);
// A valid username with at least one letter: an all-digit text is never offered.
bool keep_if_valid_username(std::string_view text);

struct CleanedReading {
  std::string text;
  // The text carried a leading "@".
  bool from_mention = false;
  bool operator==(const CleanedReading&) const = default;
};

// Trims white space, then leading and trailing punctuation, then any leading "@" (noted as a mention).
CleanedReading clean_reading(std::string_view text);

// Space, hyphen-minus, full stop, comma, tilde, en dash and em dash: what a misread "_" tends to become.
bool is_underscore_lookalike(char32_t c);
// The look-alike positions among the characters [begin, end) of the text.
std::vector<std::size_t> underscore_lookalike_positions(std::u32string_view text, std::size_t begin, std::size_t end);
// The text with "_" in place of the character at `position`.
std::u32string with_underscore_at(std::u32string_view text, std::size_t position);

// Reading order: by box top, then box left.
bool compare_reading_order(const paddle::Reading& a, const paddle::Reading& b);

// The pointer, given in global points, as a position in the captured image's pixels: taken relative to
// the captured region, clamped into it, and scaled by the image's pixels per point.
struct PixelPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PixelPosition&) const = default;
};
PixelPosition pointer_in_image_pixels(std::int32_t pointer_x, std::int32_t pointer_y, const ScreenRect& region,
                                      std::uint32_t image_width, std::uint32_t image_height);

// Fills in the score (0 … 1) from the candidate's distance, mention flag and username.
void score_candidate(Candidate& candidate);

// The offered usernames, best first. The pointer (pointer_x, pointer_y) is in pixels of the captured image,
// which is image_width by image_height pixels.
std::vector<Candidate> collect_candidates(const std::vector<paddle::Reading>& readings, std::int32_t pointer_x,
                                          std::int32_t pointer_y, std::uint32_t image_width,
                                          std::uint32_t image_height);

}  // namespace tolvo::ocr

namespace tolvo::json {

template <>
struct Record<ocr::ScreenRect> {
  static constexpr std::string_view name = "ScreenRect";
  static auto fields() {
    return std::make_tuple(required("x", &ocr::ScreenRect::x), required("y", &ocr::ScreenRect::y),
                           required("width", &ocr::ScreenRect::width), required("height", &ocr::ScreenRect::height));
  }
};

template <>
struct Record<ocr::Candidate> {
  static constexpr std::string_view name = "Candidate";
  static auto fields() {
    return std::make_tuple(required("username", &ocr::Candidate::username), required("raw", &ocr::Candidate::raw),
                           required("bbox", &ocr::Candidate::bbox),
                           required("centreDistance", &ocr::Candidate::centre_distance),
                           required("fromMention", &ocr::Candidate::from_mention),
                           required("score", &ocr::Candidate::score));
  }
};

}  // namespace tolvo::json
