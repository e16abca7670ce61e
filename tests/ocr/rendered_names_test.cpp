// Reads usernames rendered as name tags into 300 by 100 captures with the real models, end to end from the
// captured image to the ranked candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

#include "src/detect/roster_match.hpp"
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
    NameTag tag{testing::random_username(rng), font, pixel_size, 0, 0};
    auto [w, h] = testing::measure_tag(tag);
    while (w > 290) {
      tag.text = testing::random_username(rng);
      std::tie(w, h) = testing::measure_tag(tag);
    }
    tag.x = std::uniform_int_distribution<int>(4, 296 - w)(rng);
    tag.y = row * row_height + std::max(0, (row_height - h) / 2);
    tags.push_back(tag);
  }
  return tags;
}

// How the server's roster match takes a name read wrong: the same but for letter case, or the same once the
// look-alike characters ("0" and "o", "1", "l" and "I", ...) and the "_" are folded; nothing when further off.
std::optional<detect::MatchLevel> best_roster_level(const std::vector<Candidate>& candidates, const std::string& name) {
  std::optional<detect::MatchLevel> best;
  for (const Candidate& c : candidates) {
    const auto level = detect::name_match_level(c.username, name);
    if (level && *level != detect::MatchLevel::OneEdit && (!best || *level < *best)) best = level;
  }
  return best;
}

bool contains(const ScreenRect& box, double x, double y) {
  return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

// The candidate that spells the tag exactly and was read where the tag is drawn.
const Candidate* exact_candidate(const std::vector<Candidate>& candidates, const NameTag& tag, const InkBox& ink) {
  for (const Candidate& c : candidates)
    if (c.username == tag.text && contains(c.bbox, ink.centre_x(), ink.centre_y())) return &c;
  return nullptr;
}

TEST_F(RenderedNames, ReadsNameTagsExactlyAndRanksTheOneUnderThePointerFirst) {
  constexpr int captures = 156;  // 12 per text size, three fonts of four each
  std::mt19937 rng(20261216);
  int names = 0, read_exactly = 0, read_but_for_case = 0, read_look_alike = 0, pointed = 0, ranked_first = 0;
  std::vector<std::string> misses;
  for (int capture_index = 0; capture_index < captures; ++capture_index) {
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
    for (std::size_t i = 0; i < tags.size(); ++i) {
      ++names;
      if (exact_candidate(candidates, tags[i], ink[i])) {
        ++read_exactly;
        continue;
      }
      const auto level = best_roster_level(candidates, tags[i].text);
      if (level == detect::MatchLevel::Exact) ++read_but_for_case;
      else if (level == detect::MatchLevel::LookAlike) ++read_look_alike;
      std::string got;
      for (const auto& r : *readings) got += " '" + r.text + "'";
      misses.push_back(tags[i].text + " (" + font + " " + std::to_string(pixel_size) + "px) read as" + got);
    }

    // A name split in two readings offers both joins ("a_b" and "ab") from the same box; which one is the
    // player's is for the server's roster to say, so ranking first means coming from the pointed readings.
    const Candidate* pointed_candidate = exact_candidate(candidates, tags[target], ink[target]);
    if (!pointed_candidate) continue;
    ++pointed;
    const Candidate& first = candidates.front();
    if (first.raw == pointed_candidate->raw && first.bbox == pointed_candidate->bbox) ++ranked_first;
    else ADD_FAILURE() << "pointer on " << tags[target].text << " ranked " << first.username << " first";
  }
  for (const auto& miss : misses) std::printf("missed: %s\n", miss.c_str());
  std::printf("read exactly: %d of %d names, %d more but for letter case, %d more but for look-alikes; "
              "ranked first under the pointer: %d of %d\n",
              read_exactly, names, read_but_for_case, read_look_alike, ranked_first, pointed);
  // Measured with these seeds: 365 of 396 exactly, 7 more but for case and 17 more but for look-alikes. The
  // networks' own confusions make up most misses ("o" and "0", "l" for "1", small for capital C, J, S, W, Z;
  // ONNX Runtime reads the same crops the same way); the rest are names split in two whose boxes overlap
  // more than joining allows.
  EXPECT_GE(read_exactly * 100, names * 90);
  EXPECT_GE((read_exactly + read_but_for_case) * 100, names * 92);
  EXPECT_GE((read_exactly + read_but_for_case + read_look_alike) * 100, names * 97);
  EXPECT_EQ(ranked_first, pointed);
}

}  // namespace
}  // namespace tolvo::ocr
