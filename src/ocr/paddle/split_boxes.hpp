// Text the detector split in two: a name with an "_" often comes out as two boxes meeting at the "_", and
// each box, grown around its text, takes in a piece of the neighbour's first or last letter, so reading
// them apart gives fragments ("Cptn_N", "Marsh") or a doubled letter ("Sgt_s", "Sullivan").
#pragma once

#include <cstdint>
#include <vector>

#include "src/ocr/paddle/detection.hpp"

namespace tolvo::ocr::paddle {

// Two boxes are pieces of one text when they lie on one line (their vertical centres at most half the
// taller height apart) and their columns overlap once each is widened by `margin` on both sides. With the
// recognition crop's padding as the margin, boxes a few pixels apart count too: their crops still take in a
// piece of the neighbour's letter.
bool are_pieces_of_one_text(const TextBox& a, const TextBox& b, std::uint32_t margin = 0);

// Every group of pieces replaced by the box around them all, at the place of the group's first box; other
// boxes keep their order. Boxes side by side whose widened columns do not overlap stay apart.
std::vector<TextBox> join_split_boxes(std::vector<TextBox> boxes, std::uint32_t margin = 0);

}  // namespace tolvo::ocr::paddle
