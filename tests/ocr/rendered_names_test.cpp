// Reads usernames rendered as name tags into 300 by 100 captures with the real models, end to end from the
// captured image to the ranked candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/recognition.hpp"
#include "src/ocr/username.hpp"
#include "tests/ocr/models_folder.hpp"
#include "tests/ocr/name_tags.hpp"

namespace tolvo::ocr {
namespace {

using testing::Background;
using testing::InkBox;
using testing::NameTag;

const std::vector<std::string> fonts{"DejaVu Sans Bold", "Liberation Sans Bold", "Nimbus Sans Bold",
                                     "DejaVu Sans Condensed Bold"};

class RenderedNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = paddle::load_engine_from_folder(testing::source_models_folder());
    if (loaded) engine_ = *loaded;
    else load_error_ = fmt_app_error(loaded.error());
  }
  static void TearDownTestSuite() { engine_.reset(); }
  void SetUp() override {
    if (!engine_) GTEST_SKIP() << "models not loaded (run make setup): " << load_error_;
  }

  static std::shared_ptr<const paddle::OcrEngine> engine_;
  static std::string load_error_;
};
std::shared_ptr<const paddle::OcrEngine> RenderedNames::engine_;
std::string RenderedNames::load_error_;

// Two or three tags, one per row, each fitting the capture.
std::vector<NameTag> make_tags(std::mt19937& rng, int pixel_size, const std::string& font) {
  const int count = pixel_size <= 22 ? 3 : 2;
  const int row_height = 100 / count;
  std::vector<NameTag> tags;
  for (int row = 0; row < count; ++row) {
    int length = std::uniform_int_distribution<int>(5, 14)(rng);
    NameTag tag{testing::random_username(rng, length), font, pixel_size, 0, 0};
    auto [w, h] = testing::measure_tag(tag);
    while (w > 290) {
      tag.text = testing::random_username(rng, --length);
      std::tie(w, h) = testing::measure_tag(tag);
    }
    tag.x = std::uniform_int_distribution<int>(4, 296 - w)(rng);
    tag.y = row * row_height + std::max(0, (row_height - h) / 2);
    tags.push_back(tag);
  }
  return tags;
}

// Roblox usernames are unique regardless of letter case, so a name read with one letter in the wrong case
// still names the right player; it is counted apart from exact readings.
bool same_but_for_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool contains(const ScreenRect& box, double x, double y) {
  return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

TEST_F(RenderedNames, ReadsNameTagsExactlyAndRanksTheOneUnderThePointerFirst) {
  std::mt19937 rng(20261216);
  int names = 0, read_exactly = 0, read_but_for_case = 0, pointed = 0, ranked_first = 0;
  std::vector<std::string> misses;
  for (int capture_index = 0; capture_index < 52; ++capture_index) {
    const int pixel_size = 16 + capture_index % 13;  // 16 … 28
    const std::string& font = fonts[static_cast<std::size_t>(capture_index / 13) % fonts.size()];
    const Background background = capture_index % 2 == 0 ? Background::busy : Background::plain;
    const std::vector<NameTag> tags = make_tags(rng, pixel_size, font);
    std::vector<InkBox> ink;
    const image::RgbImage capture =
        testing::render_capture(300, 100, tags, background, static_cast<std::uint32_t>(capture_index), &ink);

    auto boxes = paddle::detect_text_boxes(*engine_, capture);
    ASSERT_TRUE(boxes.ok()) << fmt_app_error(boxes.error());
    auto readings = paddle::read_text_boxes(*engine_, capture, *boxes);
    ASSERT_TRUE(readings.ok()) << fmt_app_error(readings.error());

    // The pointer on one of the tags; every tag counts as read when a candidate spells it exactly.
    const std::size_t target = static_cast<std::size_t>(capture_index) % tags.size();
    const auto x = static_cast<std::int32_t>(ink[target].centre_x()), y = static_cast<std::int32_t>(ink[target].centre_y());
    const auto candidates = collect_candidates(*readings, x, y, capture.width, capture.height);
    std::vector<bool> exact(tags.size(), false);
    for (std::size_t i = 0; i < tags.size(); ++i) {
      ++names;
      for (const auto& c : candidates)
        if (c.username == tags[i].text && contains(c.bbox, ink[i].centre_x(), ink[i].centre_y())) exact[i] = true;
      if (exact[i]) {
        ++read_exactly;
        continue;
      }
      if (std::any_of(candidates.begin(), candidates.end(),
                      [&](const Candidate& c) { return same_but_for_case(c.username, tags[i].text); }))
        ++read_but_for_case;
      std::string got;
      for (const auto& r : *readings) got += " '" + r.text + "'";
      misses.push_back(tags[i].text + " (" + font + " " + std::to_string(pixel_size) + "px) read as" + got);
    }

    if (!exact[target]) continue;
    ++pointed;
    if (candidates.front().username == tags[target].text) ++ranked_first;
    else ADD_FAILURE() << "pointer on " << tags[target].text << " ranked " << candidates.front().username << " first";
  }
  for (const auto& miss : misses) std::printf("missed: %s\n", miss.c_str());
  std::printf("read exactly: %d of %d names, %d more but for letter case; ranked first under the pointer: %d of %d\n",
              read_exactly, names, read_but_for_case, ranked_first, pointed);
  // Measured with these seeds: 123 exactly and 5 more but for case, of 132. The misses are letters whose
  // small and capital forms share a shape (k, s, j), "l" against "1" or "I", and a name split at its "_".
  EXPECT_GE(read_exactly * 100, names * 90);
  EXPECT_GE((read_exactly + read_but_for_case) * 100, names * 95);
  EXPECT_EQ(ranked_first, pointed);
}

}  // namespace
}  // namespace tolvo::ocr
