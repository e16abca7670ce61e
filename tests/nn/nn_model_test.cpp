// The real text networks: detection against OpenCV's DNN module on the same model, recognition
// against the plain reference kernels and against the words it was shown.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "build_config.hpp"
#include "tests/nn/nn_test_support.hpp"
#include "tests/nn/opencv_reference.hpp"
#include "tests/nn/text_rendering.hpp"

namespace tolvo::nn::testing {
namespace {

const std::filesystem::path models = std::filesystem::path(std::string(tolvo::build::source_dir)) / "models";

// Binary mode keeps the model's bytes unchanged. A file that cannot be opened gives an empty
// string, because its iterator starts at the end.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::byte> as_bytes(const std::string& s) {
  std::vector<std::byte> b(s.size());
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}

class RealModels : public ::testing::Test {
 protected:
  // A skip raised in SetUp also keeps the test body from running, so a checkout without the two
  // networks reports skipped tests, not failures.
  void SetUp() override {
    if (!std::filesystem::exists(models / "ppocr-detection.onnx") || !std::filesystem::exists(models / "ppocr-recognition.onnx"))
      GTEST_SKIP() << "models not found in " << models << " (run make setup)";
  }
};

TEST_F(RealModels, DetectionMatchesOpenCvOnARenderedCapture) {
  const std::string bytes = read_text(models / "ppocr-detection.onnx");
  auto ours = Model::load_bytes(as_bytes(bytes));
  ASSERT_TRUE(ours) << ours.error();
  // Both engines are built from the same bytes, so a difference in the maps comes from how they
  // run the network and not from what they read.
  cv::dnn::Net opencv = opencv_net_with_clip_attributes(bytes);
  ASSERT_FALSE(opencv.empty());

  // A 300 x 100 capture enlarged 3.2 times, as the name reader feeds it.
  const cv::Mat capture = render_text("Builder42 xRaven", {300, 100}, 0.8);
  cv::Mat enlarged;
  cv::resize(capture, enlarged, {960, 320}, 0, 0, cv::INTER_CUBIC);
  // The sides are already multiples of the 32 passed here (320 = 10 x 32, 960 = 30 x 32), and the
  // shape check below expects the map to have exactly the enlarged picture's size.
  const Tensor input = image_to_tensor(enlarged, {0.485f, 0.456f, 0.406f}, {0.229f, 0.224f, 0.225f}, 32);

  auto out = ours->run({input});
  ASSERT_TRUE(out) << out.error();
  const Tensor& map = (*out)[0];
  ASSERT_EQ(map.shape, (std::vector<int64_t>{1, 1, 320, 960}));

  const int dims[] = {1, 3, 320, 960};
  // This Mat is only a header over the tensor's memory: no pixels are copied, so input has to
  // outlive it. The cast is there because the constructor takes a non-const pointer.
  cv::Mat blob(4, dims, CV_32F, const_cast<float*>(input.data.data()));
  opencv.setInput(blob);
  cv::Mat theirs = opencv.forward();
  ASSERT_EQ(theirs.total(), map.data.size());
  float worst = 0;
  int text_pixels = 0;
  // Both maps are walked as one flat run of 320 x 960 = 307200 values, which the size check above
  // makes possible. The comparison adds 1 for each pixel above 0.3.
  for (std::size_t i = 0; i < map.data.size(); ++i) {
    worst = std::max(worst, std::fabs(map.data[i] - theirs.ptr<float>()[i]));
    text_pixels += map.data[i] > 0.3f;
  }
  EXPECT_LE(worst, 2e-3f);
  EXPECT_GT(text_pixels, 2000) << "the rendered text should light up the probability map";
  // Nothing is found on the empty margin above the text.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 960; ++x) ASSERT_LT(map.data[y * 960 + x], 0.3f) << "at " << x << "," << y;
}

TEST_F(RealModels, DetectionFastPathMatchesReferenceKernels) {
  // The picture stays small and is not enlarged because the reference kernels are slow. Its sides
  // are 3 x 32 and 2 x 32.
  const cv::Mat capture = render_text("Hi9", {96, 64}, 0.9);
  const Tensor input = image_to_tensor(capture, {0.485f, 0.456f, 0.406f}, {0.229f, 0.224f, 0.225f}, 32);
  auto out = run_both(as_bytes(read_text(models / "ppocr-detection.onnx")), input);
  ASSERT_EQ(out.error, "");
  EXPECT_LE(max_abs_diff(out.fast, out.reference), 1e-3f);
}

// The position in this list is the class number the network scores: 0 is the blank, the file's
// lines follow from 1, and the space comes last. A file of n lines therefore gives n + 2 classes,
// and reordering the pushes would shift every decoded letter.
std::vector<std::string> charset() {
  std::vector<std::string> classes{""};
  std::ifstream file(models / "ppocr-charset.txt");
  for (std::string line; std::getline(file, line);) {
    // A file with Windows line ends would otherwise leave a carriage return on each class, and no
    // decoded word would compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    classes.push_back(line);
  }
  classes.push_back(" ");
  return classes;
}

// Greedy CTC: best class per step, repeats merged, blanks dropped.
std::string decode(const Tensor& scores, const std::vector<std::string>& classes) {
  // Scores are laid out as [batch, steps, classes], and only the first batch entry is read.
  const int64_t steps = scores.shape[1], count = scores.shape[2];
  std::string text;
  int64_t previous = -1;
  for (int64_t t = 0; t < steps; ++t) {
    const float* row = scores.data.data() + t * count;
    const int64_t best = std::max_element(row, row + count) - row;
    // The previous class is updated on blanks too, which is what lets a doubled letter survive:
    // steps 5 5 0 5 give the letter twice, while 5 5 5 gives it once. Starting from -1 means the
    // first step is never taken for a repeat.
    if (best != previous && best != 0) text += classes.at(static_cast<std::size_t>(best));
    previous = best;
  }
  return text;
}

TEST_F(RealModels, RecognitionReadsRenderedWordsAtTheirOwnWidths) {
  const auto classes = charset();
  const std::string bytes = read_text(models / "ppocr-recognition.onnx");
  auto fast = Model::load_bytes(as_bytes(bytes));
  auto reference = Model::load_bytes(as_bytes(bytes), {.reference_kernels = true});
  ASSERT_TRUE(fast) << fast.error();
  ASSERT_TRUE(reference) << reference.error();
  std::set<int64_t> widths;
  for (const std::string word : {"Builder42", "xRaven", "Sentinel007Guard"}) {
    const cv::Mat image = render_word(word, 48);
    const Tensor input = image_to_tensor(image, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 1);
    // The set drops duplicates, so the final size of 3 holds only if all three words produced
    // different widths on the same loaded model.
    widths.insert(input.shape[3]);
    auto a = fast->run({input});
    ASSERT_TRUE(a) << a.error();
    const Tensor& scores = (*a)[0];
    ASSERT_EQ(scores.shape.size(), 3u);
    // Equal counts prove that the charset and the network belong together, and keep every class
    // number within the list that decode indexes.
    ASSERT_EQ(scores.shape[2], static_cast<int64_t>(classes.size()));
    EXPECT_EQ(decode(scores, classes), word);
    if (word == std::string("xRaven")) {  // the plain kernels are slow; one word shows agreement
      auto b = reference->run({input});
      ASSERT_TRUE(b) << b.error();
      EXPECT_LE(max_abs_diff(scores, (*b)[0]), 1e-3f) << word;
    }
  }
  EXPECT_EQ(widths.size(), 3u) << "each word should run at its own width";
}

}  // namespace
}  // namespace tolvo::nn::testing
