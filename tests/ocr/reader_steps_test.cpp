/*
 * Checks the reading steps first one at a time and then through an engine. Cropping, greedy
 * decoding and the score threshold get hand-made numbers whose answers can be worked out on paper,
 * with Steps building the score rows the decoder takes. The later tests run detection and reading
 * on an engine put together from tiny networks with known outputs, so what they check is the code
 * around the networks. They also keep two outcomes apart: nothing to read is a success with an
 * empty list, while a network output of the wrong form is an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/ocr/paddle/detection.hpp"
#include "src/ocr/paddle/recognition.hpp"
#include "tests/ocr/tiny_models.hpp"

namespace tolvo::ocr::paddle {
namespace {

TEST(CropRect, PaddedAndCutToTheCapture) {
  EXPECT_EQ(crop_rect_for_box({10, 10, 40, 12}, 300, 100, 2), (CropRect{8, 8, 52, 24}));  // 44 by 16
  // The padding would start at -2, so the left and top edges stop at 0 while the right and bottom
  // still grow to 22 and 12.
  EXPECT_EQ(crop_rect_for_box({0, 0, 20, 10}, 300, 100, 2), (CropRect{0, 0, 22, 12}));
  // The far edges would be 290 + 20 + 2 = 312 and 95 + 10 + 2 = 107; they are cut to 300 and 100.
  EXPECT_EQ(crop_rect_for_box({290, 95, 20, 10}, 300, 100, 2), (CropRect{288, 93, 300, 100}));
  EXPECT_EQ(crop_rect_for_box({400, 10, 20, 10}, 300, 100, 2), std::nullopt);
  EXPECT_EQ(crop_rect_for_box({10, 10, 0, 0}, 300, 100, 0), std::nullopt);
  const std::uint32_t huge = std::numeric_limits<std::uint32_t>::max();
  // Origin plus size plus padding goes past 32 bits here, and the box must still count as outside
  // the capture.
  EXPECT_EQ(crop_rect_for_box({huge, huge, huge, huge}, 300, 100, 2), std::nullopt);
}

// Steps of scores over the classes blank, a, b, c, space.
struct Steps {
  std::vector<float> scores;
  Steps& step(std::size_t best, float score = 0.9f) {
    // The other classes get 0.01, so `best` wins the step with any higher score, even the 0.2 used
    // below.
    std::vector<float> row(5, 0.01f);
    row[best] = score;
    scores.insert(scores.end(), row.begin(), row.end());
    return *this;
  }
  // The default mask leaves out the space, class 4.
  CtcText decode(const std::vector<bool>& allowed = {true, true, true, true, false}) const {
    static const std::vector<std::string> charset{"", "a", "b", "c", " "};
    // Five scores make one step, so `scores` must hold whole rows.
    return decode_ctc_greedy(scores, scores.size() / 5, 5, charset, allowed);
  }
};

TEST(DecodeCtcGreedy, RepeatsCollapseUnlessABlankOrAnotherClassSeparatesThem) {
  // The first two steps are one held "a"; the blank ends it, so the fourth step counts as a new
  // letter.
  EXPECT_EQ(Steps().step(1).step(1).step(0).step(1).decode().text, "aa");
  EXPECT_EQ(Steps().step(1).step(1).step(2).decode().text, "ab");
  EXPECT_EQ(Steps().step(1).step(2).step(1).decode().text, "aba");
  EXPECT_EQ(Steps().step(0).step(0).decode().count, 0u);
  // The sum is 0.8 + 0.6; the 0.2 belongs to the "a" already being held.
  const CtcText decoded = Steps().step(1, 0.8f).step(1, 0.2f).step(3, 0.6f).decode();
  EXPECT_EQ(decoded.text, "ac");
  EXPECT_FLOAT_EQ(decoded.score_sum, 1.4f);  // only the first step of a held class counts
  EXPECT_EQ(decoded.count, 2u);
}

TEST(DecodeCtcGreedy, OnlyAllowedClassesCompeteAndTheFirstMaximumWins) {
  // The space scores highest but is not allowed: the next best allowed class is taken.
  EXPECT_EQ(Steps().step(4).decode().text, "");
  Steps tie;
  // One step in which b and c tie at 0.7; the lower class index wins.
  tie.scores = {0.1f, 0.2f, 0.7f, 0.7f, 0.0f};
  EXPECT_EQ(tie.decode().text, "b");
  Steps nan;
  // Comparisons with NaN are false, so a NaN taken as the running best could not be beaten; b at
  // 0.3 must still win.
  nan.scores = {0.1f, std::numeric_limits<float>::quiet_NaN(), 0.3f, 0.2f, 0.0f};
  EXPECT_EQ(nan.decode().text, "b");
  // With "a" masked out the remaining classes tie at 0.01, and the first of them is the blank,
  // which gives no text.
  EXPECT_EQ(Steps().step(1).decode({true, false, true, true, false}).text, "");
  // A mask shorter than the class list leaves the rest out.
  EXPECT_EQ(Steps().step(3).decode({true, true, true}).text, "");
}

TEST(AcceptDecodedText, MeanScoreAtLeastTheMinimum) {
  EXPECT_EQ(accept_decoded_text({"ab", 0.98f, 2}, 0.5f), std::nullopt);  // 0.49
  // The mean is 1.0 / 2 = 0.5, exactly the minimum, which is enough.
  EXPECT_EQ(accept_decoded_text({"ab", 1.0f, 2}, 0.5f), "ab");
  // No characters means no mean to take, so a count of zero has to be refused without relying on
  // the division.
  EXPECT_EQ(accept_decoded_text({"", 0.0f, 0}, 0.5f), std::nullopt);
  // The score would pass; text that is only a space is refused all the same.
  EXPECT_EQ(accept_decoded_text({" ", 0.9f, 1}, 0.5f), std::nullopt);
}

// An engine built from stand-in networks and the character list blank, a, b, c, space.
std::shared_ptr<OcrEngine> tiny_engine(const std::vector<std::byte>& detection, const std::vector<std::byte>& recognition,
                                       std::vector<std::string> charset = {"", "a", "b", "c", " "}) {
  auto det = nn::Model::load_bytes(detection);
  auto rec = nn::Model::load_bytes(recognition);
  // The ASSERT macros need a function returning void, so this one can only record the failure and
  // go on.
  EXPECT_TRUE(det.ok() && rec.ok());
  // Must come before the charset is moved into the engine below.
  std::vector<bool> allowed = build_allowed_mask(charset);
  return std::make_shared<OcrEngine>(
      OcrEngine{std::move(*det), DetectionParams{}, std::move(*rec), std::move(charset), std::move(allowed), {}});
}

image::RgbImage with_red_block(std::uint32_t w, std::uint32_t h, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                               std::uint32_t y1) {
  image::RgbImage img(w, h);
  // The end coordinates are exclusive: 100 to 160 by 40 to 60 paints 60 by 20 pixels. The block
  // must lie inside the image.
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) img.pixel(x, y)[0] = 255;
  return img;
}

TEST(DetectTextBoxes, BoxesComeBackInCapturePixels) {
  // The stand-in's map is the normalised red plane: above 0.3 where the block is.
  const auto engine = tiny_engine(testing::identity_detection_model(), testing::constant_recognition_model({1, 0, 0, 0, 0}));
  const auto boxes = detect_text_boxes(*engine, with_red_block(300, 100, 100, 40, 160, 60));
  ASSERT_TRUE(boxes.ok()) << fmt_app_error(boxes.error());
  // Stops the test here if the list is empty, since front() on an empty vector is undefined.
  ASSERT_EQ(boxes->size(), 1u);
  const TextBox& box = boxes->front();
  // The block, grown on every side by about a third of its height.
  EXPECT_NEAR(box.x, 87, 2);
  EXPECT_NEAR(box.y, 27, 2);
  EXPECT_NEAR(box.x + box.width, 173, 2);
  EXPECT_NEAR(box.y + box.height, 73, 2);

  EXPECT_TRUE(detect_text_boxes(*engine, image::RgbImage(300, 100))->empty());
}

TEST(DetectTextBoxes, AnOutputOfTheWrongFormFails) {
  const auto engine = tiny_engine(testing::flat_output_model(), testing::constant_recognition_model({1, 0, 0, 0, 0}));
  const auto boxes = detect_text_boxes(*engine, image::RgbImage(30, 10));
  ASSERT_FALSE(boxes.ok());
  EXPECT_EQ(boxes.error(), AppError(ErrorKind::Recognition, "unexpected detection output"));
}

TEST(ReadTextBoxes, ReadsEachBoxThatGivesConfidentText) {
  const image::RgbImage capture(300, 100);
  // The second box starts at x = 400, past the 300-pixel width, so it is skipped and the readings
  // must pair with boxes 0 and 2.
  const std::vector<TextBox> boxes{{10, 10, 40, 12}, {400, 10, 20, 10}, {60, 50, 80, 20}};
  const auto confident = tiny_engine(testing::identity_detection_model(), testing::constant_recognition_model({0.1f, 0.9f, 0, 0, 0}));
  auto readings = read_text_boxes(*confident, capture, boxes);
  ASSERT_TRUE(readings.ok()) << fmt_app_error(readings.error());
  EXPECT_EQ(*readings, (std::vector<Reading>{{"a", boxes[0]}, {"a", boxes[2]}}));

  // "a" still beats the blank, 0.45 to 0.1, so text is decoded; it is dropped for its low mean
  // score.
  const auto unsure = tiny_engine(testing::identity_detection_model(), testing::constant_recognition_model({0.1f, 0.45f, 0, 0, 0}));
  EXPECT_TRUE(read_text_boxes(*unsure, capture, boxes)->empty());

  // A character list that does not fit the network gives no readings rather than wrong ones.
  const auto mismatched = tiny_engine(testing::identity_detection_model(),
                                      testing::constant_recognition_model({0.1f, 0.9f, 0, 0, 0}), {"", "a", " "});
  EXPECT_TRUE(read_text_boxes(*mismatched, capture, boxes)->empty());

  EXPECT_TRUE(read_text_boxes(*confident, capture, {})->empty());
}

TEST(ReadTextBoxes, AnOutputOfTheWrongFormFailsTheWholeRead) {
  const auto engine = tiny_engine(testing::identity_detection_model(), testing::identity_detection_model());
  const auto readings = read_text_boxes(*engine, image::RgbImage(300, 100), {{10, 10, 40, 12}});
  ASSERT_FALSE(readings.ok());
  EXPECT_EQ(readings.error(), AppError(ErrorKind::Recognition, "unexpected recognition output"));
}

}  // namespace
}  // namespace tolvo::ocr::paddle
