/*
 * Turns text readings into username candidates ranked by score. collect_candidates gathers
 * proposals first from each reading and then from neighbouring pairs, trying a "_" where one may
 * have been misread or lost. dedupe_candidates drops the invalid ones and merges names that differ
 * only in case, after which the survivors are scored and sorted. Validation happens late, so a
 * proposal may hold text that is no username. Pointer and boxes must share image pixels, which is
 * what pointer_in_image_pixels provides.
 */
#include "src/ocr/username.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/base/ascii.hpp"
#include "platform/base/unicode.hpp"

namespace tolvo::ocr {
namespace {

using paddle::Reading;

bool is_ascii_alnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::u32string_view leading_punctuation = U".,:;!?'\"([{<|";
constexpr std::u32string_view trailing_punctuation = U".,:;!?'\")]}>|";
constexpr std::u32string_view underscore_lookalikes = U" -.,~\u2013\u2014";

// One username a reading or a pair of readings offers, before it is checked and scored.
struct Proposal {
  std::string username;
  // The recognised text behind the proposal, before cleaning; for a pair, both texts joined by a
  // space.
  std::string raw;
  ScreenRect bbox;
  // True when an "@" led the text once punctuation was stripped; a pair takes this from its left
  // reading.
  bool from_mention;
};

ScreenRect rect_of(const paddle::TextBox& box) {
  return {static_cast<std::int32_t>(box.x), static_cast<std::int32_t>(box.y), box.width, box.height};
}

void propose_reading(const Reading& reading, std::vector<Proposal>& out) {
  const CleanedReading cleaned = clean_reading(reading.text);
  const std::u32string text = unicode::decode_utf8(cleaned.text);
  // The first and last characters are never taken for a misread "_".
  if (text.size() >= 3) {
    // The search range keeps i − 1 and i + 1 inside the text. "foo bar" has one lookalike between
    // alphanumerics and yields "foo_bar"; with two lookalikes no variant is made.
    const auto positions = underscore_lookalike_positions(text, 1, text.size() - 1);
    if (positions.size() == 1) {
      const std::size_t i = positions.front();
      if (is_ascii_alnum(text[i - 1]) && is_ascii_alnum(text[i + 1])) {
        std::string variant = unicode::encode_utf8(with_underscore_at(text, i));
        if (keep_if_valid_username(variant))
          out.push_back({std::move(variant), reading.text, rect_of(reading.box), cleaned.from_mention});
      }
    }
  }
  // Pushed unchecked: "foo bar" itself is proposed too and is dropped later by dedupe_candidates.
  out.push_back({cleaned.text, reading.text, rect_of(reading.box), cleaned.from_mention});
}

// Two readings on one line with at most a small gap between them may be one name the detector split.
void propose_pair(const Reading& first, const Reading& second, std::vector<Proposal>& out) {
  // Text runs left to right, whichever of the two the reading order put first.
  const bool swapped = second.box.x < first.box.x;
  const Reading& a = swapped ? second : first;
  const Reading& b = swapped ? first : second;
  const float max_h = static_cast<float>(std::max(a.box.height, b.box.height));
  const float a_mid = static_cast<float>(a.box.height) * 0.5f + static_cast<float>(a.box.y);
  const float b_mid = static_cast<float>(b.box.height) * 0.5f + static_cast<float>(b.box.y);
  if (!(std::fabs(a_mid - b_mid) <= 0.5f * max_h)) return;
  // Negative when the boxes overlap. A left box from 10 to 60 and a right one at 65 give a gap of
  // 5; with a taller height of 20, gaps from about −4 to 18 are accepted.
  const auto gap = static_cast<float>(std::int64_t{b.box.x} - (std::int64_t{a.box.x} + a.box.width));
  if (!(gap >= -0.2f * max_h && gap <= 0.9f * max_h)) return;

  const std::string raw = a.text + " " + b.text;
  const CleanedReading ca = clean_reading(a.text), cb = clean_reading(b.text);
  const std::int64_t x = std::min(a.box.x, b.box.x), y = std::min(a.box.y, b.box.y);
  const std::int64_t right = std::max(std::int64_t{a.box.x} + a.box.width, std::int64_t{b.box.x} + b.box.width);
  const std::int64_t bottom = std::max(std::int64_t{a.box.y} + a.box.height, std::int64_t{b.box.y} + b.box.height);
  const ScreenRect united{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                          static_cast<std::uint32_t>(std::max<std::int64_t>(right - x, 0)),
                          static_cast<std::uint32_t>(std::max<std::int64_t>(bottom - y, 0))};
  // The gap may or may not have held a "_", so both forms are offered: "foo" and "bar" give
  // "foo_bar" and "foobar".
  out.push_back({ca.text + "_" + cb.text, raw, united, ca.from_mention});
  out.push_back({ca.text + cb.text, raw, united, ca.from_mention});
}

void pair_readings(const std::vector<Reading>& readings, std::vector<Proposal>& out) {
  if (readings.size() < 2) return;
  std::vector<const Reading*> order;
  for (const Reading& r : readings) order.push_back(&r);
  // Only neighbours in this order are paired, so n readings give at most n − 1 pairs.
  std::stable_sort(order.begin(), order.end(),
                   [](const Reading* a, const Reading* b) { return compare_reading_order(*a, *b); });
  for (std::size_t i = 0; i + 1 < order.size(); ++i) propose_pair(*order[i], *order[i + 1], out);
}

// Distance from the box's centre to (cx, cy), which collect_candidates sets to the pointer, as a
// share of the image diagonal: 100 pixels in a 600 × 800 image give 100 / 1000 = 0.1.
float centre_distance(const ScreenRect& box, std::int32_t cx, std::int32_t cy, float diagonal) {
  const float dx = (static_cast<float>(box.x) + static_cast<float>(box.width) * 0.5f) - static_cast<float>(cx);
  const float dy = (static_cast<float>(box.y) + static_cast<float>(box.height) * 0.5f) - static_cast<float>(cy);
  return std::sqrt(dx * dx + dy * dy) / diagonal;
}

// Valid proposals, one per username ignoring case: a mention wins, then the nearer box, then the earlier.
std::vector<Candidate> dedupe_candidates(std::vector<Proposal> proposals, std::int32_t cx, std::int32_t cy,
                                         std::uint32_t width, std::uint32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The floor of 1 keeps the later division defined for an image of size 0 × 0.
  const float diagonal = std::max(1.0f, std::sqrt(w * w + h * h));
  std::vector<Candidate> kept;
  std::unordered_map<std::string, std::size_t> index_of;
  for (Proposal& p : proposals) {
    if (!keep_if_valid_username(p.username)) continue;
    Candidate candidate{std::move(p.username), std::move(p.raw), p.bbox, centre_distance(p.bbox, cx, cy, diagonal),
                        0.0f, p.from_mention};
    // kept.size() is the index the candidate gets if it is new, so it must be read before
    // push_back.
    const auto [it, inserted] = index_of.try_emplace(ascii::to_lower(candidate.username), kept.size());
    if (inserted) {
      kept.push_back(std::move(candidate));
      continue;
    }
    Candidate& existing = kept[it->second];
    const bool replaces = existing.from_mention != candidate.from_mention
                              ? candidate.from_mention
                              : existing.centre_distance > candidate.centre_distance;
    // The winner brings its own spelling and box but takes the old slot, which keeps the indices
    // in index_of right.
    if (replaces) existing = std::move(candidate);
  }
  return kept;
}

}  // namespace

bool is_valid_username(std::string_view text) {
  // Every allowed character is one byte, so bytes count characters once all bytes are allowed.
  if (text.size() < 3 || text.size() > 20) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_alnum(static_cast<unsigned char>(c)) || c == '_'; }))
    return false;
  if (text.front() == '_' || text.back() == '_') return false;
  return std::count(text.begin(), text.end(), '_') <= 1;
}

// Requires a letter on top of the shape rules, so "2024" passes is_valid_username but is not kept.
bool keep_if_valid_username(std::string_view text) {
  return is_valid_username(text) && std::any_of(text.begin(), text.end(), is_ascii_letter);
}

// Punctuation goes first so that an "@" behind it is seen: "(@foo)," loses "(", then "," and ")",
// and the remaining "@foo" gives "foo" with from_mention set. Text of nothing but punctuation
// gives an empty string.
CleanedReading clean_reading(std::string_view text) {
  std::u32string s = unicode::trim_white_space(unicode::decode_utf8(text));
  std::size_t begin = 0, end = s.size();
  while (begin < end && leading_punctuation.find(s[begin]) != std::u32string_view::npos) ++begin;
  while (end > begin && trailing_punctuation.find(s[end - 1]) != std::u32string_view::npos) --end;
  const bool from_mention = begin < end && s[begin] == U'@';
  while (begin < end && s[begin] == U'@') ++begin;
  return {unicode::encode_utf8(std::u32string_view(s).substr(begin, end - begin)), from_mention};
}

bool is_underscore_lookalike(char32_t c) { return underscore_lookalikes.find(c) != std::u32string_view::npos; }

std::vector<std::size_t> underscore_lookalike_positions(std::u32string_view text, std::size_t begin, std::size_t end) {
  std::vector<std::size_t> positions;
  for (std::size_t i = begin; i < std::min(end, text.size()); ++i)
    if (is_underscore_lookalike(text[i])) positions.push_back(i);
  return positions;
}

std::u32string with_underscore_at(std::u32string_view text, std::size_t position) {
  std::u32string out(text);
  if (position < out.size()) out[position] = U'_';
  return out;
}

bool compare_reading_order(const Reading& a, const Reading& b) {
  if (a.box.y != b.box.y) return a.box.y < b.box.y;
  return a.box.x < b.box.x;
}

PixelPosition pointer_in_image_pixels(std::int32_t pointer_x, std::int32_t pointer_y, const ScreenRect& region,
                                      std::uint32_t image_width, std::uint32_t image_height) {
  const auto axis = [](std::int32_t pointer, std::int32_t origin, std::uint32_t points, std::uint32_t pixels) {
    // A pointer outside the region is pulled to its edge, and the 64-bit difference cannot
    // overflow. Pointer 300, origin 100, 400 points and 600 pixels give 200 × 600 / 400 = 300.
    const std::int64_t inside = std::clamp<std::int64_t>(std::int64_t{pointer} - origin, 0, points);
    if (points == 0) return std::int32_t{0};
    // Pixels per point is a floating-point ratio: a display may be scaled by 1.5.
    const double scaled = static_cast<double>(inside) * static_cast<double>(pixels) / static_cast<double>(points);
    return static_cast<std::int32_t>(std::min(std::round(scaled), static_cast<double>(pixels)));
  };
  return {axis(pointer_x, region.x, region.width, image_width), axis(pointer_y, region.y, region.height, image_height)};
}

// The weights 0.18 (mention), 0.66 (nearness) and 0.16 (shape) add up to 1. "foo_bar" at distance
// 0.1 without a mention has nearness 0.84 × 0.66 ≈ 0.554 and shape 0.65 + 0.15 = 0.8, so it scores
// about 0.68.
void score_candidate(Candidate& candidate) {
  const float d = candidate.centre_distance;
  const float m = candidate.from_mention ? 1.0f : 0.0f;
  const std::string& name = candidate.username;
  const float n = static_cast<float>(unicode::decode_utf8(name).size());
  // Falls to 0 at a distance of 1 / 1.6 = 0.625 of the diagonal and stays there beyond it.
  const float nearness = std::min(1.0f, std::max(0.0f, 1.0f - 1.6f * d)) * 0.66f;
  const float s = 0.18f * m + nearness;
  const bool has_letter = std::any_of(name.begin(), name.end(), is_ascii_letter);
  const bool has_mark = std::any_of(name.begin(), name.end(), [](char c) { return c == '_' || is_ascii_digit(c); });
  const float bonus = has_letter && has_mark ? 0.15f : 0.0f;
  // Peaks at 11 characters; a length of 3 or 20 still gets 0.45 or 0.4 before the bonus.
  const float shape = std::min(1.0f, std::max(0.0f, 0.85f * (1.0f - std::fabs(n - 11.0f) / 17.0f) + bonus));
  candidate.score = std::min(1.0f, std::max(0.0f, s + 0.16f * shape));
}

std::vector<Candidate> collect_candidates(const std::vector<Reading>& readings, std::int32_t pointer_x,
                                          std::int32_t pointer_y, std::uint32_t image_width,
                                          std::uint32_t image_height) {
  std::vector<Proposal> proposals;
  for (const Reading& reading : readings) propose_reading(reading, proposals);
  // Pairs come after single readings, so on a full tie in dedupe_candidates the single reading's
  // proposal stays.
  pair_readings(readings, proposals);
  std::vector<Candidate> candidates =
      dedupe_candidates(std::move(proposals), pointer_x, pointer_y, image_width, image_height);
  // Scoring has to follow dedupe_candidates, which leaves each score at 0, and precede the sort
  // that reads it.
  for (Candidate& c : candidates) score_candidate(c);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  return candidates;
}

}  // namespace tolvo::ocr
