// Reads usernames rendered as name tags into 300 by 100 captures with the real models, end to end from the
// captured image to the ranked candidates.
#include <gtest/gtest.h>

#include <cstdio>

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
  // Measured with these seeds: 372 of 396 exactly, 6 more but for letter case and the other 18 but for
  // look-alikes (365, 7 and 17, with 7 not found, while the detector's pieces of one name were read apart and
  // inputs padded). What is left is the recognition network's own confusions ("0" and "o", "1" and "l",
  // letter case, a "_" dropped), which ONNX Runtime shares.
  EXPECT_GE(f.read_exactly * 100, f.names * 92);
  EXPECT_GE((f.read_exactly + f.but_for_case) * 100, f.names * 94);
  EXPECT_GE((f.read_exactly + f.but_for_case + f.look_alike) * 100, f.names * 99);
  EXPECT_EQ(f.ranked_first, f.pointed);
}

// Large, clean tags the detector splits at their "_"; read apart, they came out as "Cptn_N", "Sgt_sSullivan",
// "L_Walker" and "GhostRider".
TEST_F(RenderedNames, NamesWithAnUnderscoreComeOutWholeAndFirst) {
  std::uint32_t seed = 1;
  for (const char* name : {"Cptn_Marsh", "Sgt_Sullivan", "Lt_Walker", "GhostRider_X"}) {
    for (const char* font : {"DejaVu Sans Bold", "Liberation Sans Bold"}) {
      testing::NameTag tag{name, font, 28, 0, 0};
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
      EXPECT_EQ(candidates.front().username, name) << font << ", read as" << got;
    }
  }
}

}  // namespace
}  // namespace tolvo::ocr
