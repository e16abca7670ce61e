// Reads usernames rendered as name tags into 300 by 100 captures with the real models, end to end from the
// captured image to the ranked candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/reader.hpp"
#include "src/ocr/username.hpp"
#include "tests/ocr/models_folder.hpp"
#include "tests/ocr/rendered_scoring.hpp"

namespace tolvo::ocr {
namespace {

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
    // Drawn in a stand-in face, the figures would measure another set.
    for (const std::string& font : testing::rendered_set_fonts()) {
      const auto installed = testing::face_installed(font);
      ASSERT_TRUE(installed.ok()) << installed.error() << "; scripts/setup.sh installs the font packages";
    }
  }

  static std::shared_ptr<const paddle::OcrEngine> engine_;
  static std::string load_error_;
};
std::shared_ptr<const paddle::OcrEngine> RenderedNames::engine_;
std::string RenderedNames::load_error_;

TEST_F(RenderedNames, ReadsNameTagsExactlyAndRanksTheOneUnderThePointerFirst) {
  const auto figures = testing::score_rendered_set(testing::rendered_name_set(), [](const image::RgbImage& capture) {
    return paddle::read_text(*engine_, capture);
  });
  ASSERT_TRUE(figures.ok()) << figures.error();
  const testing::ReadingFigures& f = *figures;
  for (const auto& miss : f.misses) std::printf("missed: %s\n", miss.c_str());
  for (const auto& failure : f.rank_failures) ADD_FAILURE() << failure;
  std::printf("%s\n", testing::figures_summary(f).c_str());
  // Measured with these seeds: 462 of 495 exactly, 10 more but for letter case, 22 more but for look-alikes
  // and one not found ("Titan_figer"); of them the wide face's 99: 91, 4, 3 and that one. What is left is the
  // recognition network's own confusions ("0" and "o", "1" and "l", letter case, a "_" dropped), which ONNX
  // Runtime shares.
  EXPECT_GE(f.read_exactly * 100, f.names * 92);
  EXPECT_GE((f.read_exactly + f.but_for_case) * 100, f.names * 94);
  EXPECT_GE((f.read_exactly + f.but_for_case + f.look_alike) * 100, f.names * 99);
  EXPECT_EQ(f.ranked_first, f.pointed);
}

// Clean tags the detector splits at their "_"; read apart, they came out as "Cptn_N", "Sgt_sSullivan",
// "L_Walker" and "GhostRider"; in the wide face, pieces a few pixels apart gave "Sgt_sSullivan" and
// "LieutenantDan".
TEST_F(RenderedNames, NamesWithAnUnderscoreComeOutWholeAndFirst) {
  struct Face {
    const char* font;
    int pixel_size;
    // In the wide face at this size "W" and "w", "X" and "x" differ in size only; the roster match takes
    // names up to letter case.
    bool case_may_differ;
  };
  const auto spelling = [](std::string text, bool fold_case) {
    if (fold_case) std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  std::uint32_t seed = 1;
  for (const char* name : {"Cptn_Marsh", "Sgt_Sullivan", "Lt_Walker", "GhostRider_X", "Lieutenant_Dan"}) {
    for (const Face face : {Face{"DejaVu Sans Bold", 28, false}, Face{"Liberation Sans Bold", 28, false},
                            Face{"URW Gothic Semi-Bold", 19, true}}) {
      const char* font = face.font;
      testing::NameTag tag{name, font, face.pixel_size, 0, 0};
      const auto [w, h] = testing::measure_tag(tag);
      tag.x = (300 - w) / 2, tag.y = (100 - h) / 2;
      std::vector<testing::InkBox> ink;
      const image::RgbImage capture = testing::render_capture(300, 100, {tag}, testing::Background::plain, seed++, &ink);
      auto readings = paddle::read_text(*engine_, capture);
      ASSERT_TRUE(readings.ok()) << fmt_app_error(readings.error());
      std::string got;
      for (const auto& r : *readings) got += " '" + r.text + "'";
      const auto candidates = collect_candidates(*readings, static_cast<std::int32_t>(ink[0].centre_x()),
                                                 static_cast<std::int32_t>(ink[0].centre_y()), capture.width, capture.height);
      ASSERT_FALSE(candidates.empty()) << name << " in " << font << " read as" << got;
      EXPECT_EQ(spelling(candidates.front().username, face.case_may_differ), spelling(name, face.case_may_differ))
          << font << ", read as" << got;
    }
  }
}

}  // namespace
}  // namespace tolvo::ocr
