/*
 * Merges boxes that belong to one line of text until no two qualify. join_split_boxes tests pairs
 * with are_pieces_of_one_text and puts union_of's result in the earlier box's place.
 */
#include "src/ocr/paddle/split_boxes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolvo::ocr::paddle {
namespace {

TextBox union_of(const TextBox& a, const TextBox& b) {
  const std::uint64_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  const std::uint64_t right = std::max(std::uint64_t{a.x} + a.width, std::uint64_t{b.x} + b.width);
  const std::uint64_t bottom = std::max(std::uint64_t{a.y} + a.height, std::uint64_t{b.y} + b.height);
  return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(right - x),
          static_cast<std::uint32_t>(bottom - y)};
}

}  // namespace

bool are_pieces_of_one_text(const TextBox& a, const TextBox& b, std::uint32_t margin) {
  const double taller = std::max(a.height, b.height);
  const double a_mid = a.y + a.height * 0.5, b_mid = b.y + b.height * 0.5;
  if (!(std::fabs(a_mid - b_mid) <= 0.5 * taller)) return false;
  // Each box grows by the margin on both sides, so the gap between them may be anything below
  // twice that. With margin 2, a box spanning 10 to 30 meets one starting at 33 but not one at 34.
  const std::uint64_t reach = 2 * std::uint64_t{margin};
  const std::uint64_t a_right = std::uint64_t{a.x} + a.width + reach, b_right = std::uint64_t{b.x} + b.width + reach;
  return a.x < b_right && b.x < a_right;
}

std::vector<TextBox> join_split_boxes(std::vector<TextBox> boxes, std::uint32_t margin) {
  // A joined box is larger and may now meet a box it did not meet before, so look again from the start.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j)
        if (are_pieces_of_one_text(boxes[i], boxes[j], margin)) {
          boxes[i] = union_of(boxes[i], boxes[j]);
          // Erasing j leaves i valid because j is greater, and each join removes one box, so the
          // outer loop ends.
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
  }
  return boxes;
}

}  // namespace tolvo::ocr::paddle
