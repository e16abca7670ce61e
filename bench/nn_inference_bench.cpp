// Inference speed of our executor on the text networks, beside OpenCV's DNN module on the same
// detection model in the same process. Prints medians; run it under `taskset -c 0,1` for two cores.
// Without ONEDNN_MAX_CPU_ISA in the environment it runs at this processor's instruction set, then again in
// child processes capped at AVX2 and at SSE4.1 (OpenCV's dispatch capped alike), as users' machines run.
//   nn_inference_bench [runs]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "build_config.hpp"
#include "platform/nn/model.hpp"
#include "tests/nn/opencv_reference.hpp"
#include "tests/nn/text_rendering.hpp"

namespace {

using tolvo::nn::Model;
using tolvo::nn::Tensor;
namespace testing = tolvo::nn::testing;

// Each call is timed on its own and the sorted middle is returned, so one slow run does not shift
// the result. For an even count it is the upper of the two middle values: 30 runs give index 15,
// the 16th smallest. runs must be at least 1, because an empty list has no element to return; main
// raises its argument to 1 for that reason.
double median_ms(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

const std::array<float, 3> det_mean{0.485f, 0.456f, 0.406f}, det_std{0.229f, 0.224f, 0.225f};
const std::array<float, 3> rec_mean{0.5f, 0.5f, 0.5f}, rec_std{0.5f, 0.5f, 0.5f};

// One instruction set level in the two forms the libraries take: oneDNN is told the highest level
// it may use, OpenCV the list of features it must not use.
struct IsaCap {
  const char* onednn;
  const char* opencv_disabled;
};
constexpr const char* opencv_avx512 =
    "AVX512F,AVX512-COMMON,AVX512-SKX,AVX512-CLX,AVX512-CNL,AVX512-ICL,AVX512BW,AVX512CD,AVX512DQ,AVX512VL,AVX512VNNI";
// The two halves of an entry have to mean the same level, or the ratio would compare unequal
// kernels. The AVX2 entry therefore disables only AVX-512 names, while the SSE41 entry also
// disables AVX, AVX2, FMA3 and FP16.
const IsaCap lower_caps[] = {{"AVX2", opencv_avx512}, {"SSE41", "AVX,AVX2,FMA3,FP16,AVX512F,AVX512-COMMON,AVX512-SKX,"
                                                                "AVX512-CLX,AVX512-CNL,AVX512-ICL,AVX512BW,AVX512CD,"
                                                                "AVX512DQ,AVX512VL,AVX512VNNI"}};

extern "C" char** environ;

// Both libraries settle their instruction set once per process, so a cap needs a fresh process:
// this program starts itself again with the same arguments. The child finds ONEDNN_MAX_CPU_ISA
// set, which makes capped true in its main and keeps it from starting children of its own.
void run_capped(char** argv, const IsaCap& cap) {
  setenv("ONEDNN_MAX_CPU_ISA", cap.onednn, 1);
  setenv("OPENCV_CPU_DISABLE", cap.opencv_disabled, 1);
  // Without the flush, lines still buffered here would come out after the child's when the output
  // goes to a pipe or file.
  std::fflush(stdout);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0) {
    int status = 0;
    // Waiting keeps the runs one after another, so they neither compete for the processors nor mix
    // their output.
    waitpid(pid, &status, 0);
  } else {
    std::fprintf(stderr, "could not start the run capped at %s\n", cap.onednn);
  }
  unsetenv("ONEDNN_MAX_CPU_ISA");
  unsetenv("OPENCV_CPU_DISABLE");
}

const char* yes_no(bool b) { return b ? "yes" : "no"; }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const bool capped = std::getenv("ONEDNN_MAX_CPU_ISA") != nullptr;
  std::printf("== oneDNN kernels at %s; OpenCV with AVX2 %s, AVX-512 %s\n", tolvo::nn::kernel_isa_name().c_str(),
              yes_no(cv::checkHardwareSupport(CV_CPU_AVX2)), yes_no(cv::checkHardwareSupport(CV_CPU_AVX512_SKX)));
  const auto models = std::filesystem::path(std::string(tolvo::build::source_dir)) / "models";
  const auto det_path = models / "ppocr-detection.onnx", rec_path = models / "ppocr-recognition.onnx";
  if (!std::filesystem::exists(det_path) || !std::filesystem::exists(rec_path)) {
    std::fprintf(stderr, "models not found in %s (run make setup)\n", models.c_str());
    return 1;
  }

  // These loads are only timed and their results dropped; whether the models load at all is
  // checked on the pair loaded next. The count stays at five whatever runs is.
  const double det_load = median_ms(5, [&] { (void)Model::load_file(det_path); });
  const double rec_load = median_ms(5, [&] { (void)Model::load_file(rec_path); });
  auto det = Model::load_file(det_path);
  auto rec = Model::load_file(rec_path);
  if (!det || !rec) {
    std::fprintf(stderr, "load failed: %s\n", det ? rec.error().c_str() : det.error().c_str());
    return 1;
  }

  // Detection at 960 x 320: a 300 x 100 capture enlarged 3.2 times.
  const cv::Mat capture = testing::render_text("Builder42 xRaven Sentinel", {300, 100}, 0.6);
  cv::Mat enlarged;
  cv::resize(capture, enlarged, {960, 320}, 0, 0, cv::INTER_CUBIC);
  const Tensor det_input = testing::image_to_tensor(enlarged, det_mean, det_std, 32);
  // Three untimed runs keep the plan build for this input size out of the median. OpenCV and the
  // whole capture read get the same warm-up.
  for (int i = 0; i < 3; ++i) (void)det->run({det_input});
  const double ours = median_ms(runs, [&] { (void)det->run({det_input}); });

  cv::dnn::Net opencv = testing::opencv_net_with_clip_attributes(read_file(det_path));
  // Batch, channels, height, width: the reverse order of the width-first {960, 320} given to
  // resize.
  const int dims[] = {1, 3, 320, 960};
  // The matrix wraps the tensor's own floats without copying, so both engines read identical
  // input. The tensor must outlive it and hold 1 x 3 x 320 x 960 = 921600 values.
  cv::Mat blob(4, dims, CV_32F, const_cast<float*>(det_input.data.data()));
  auto opencv_run = [&] {
    opencv.setInput(blob);
    (void)opencv.forward();
  };
  for (int i = 0; i < 3; ++i) opencv_run();
  const double theirs = median_ms(runs, opencv_run);

  // A whole capture read: detection plus recognition of three words at their own widths.
  std::vector<Tensor> words;
  for (const char* word : {"Builder42", "xRaven", "Sentinel"})
    words.push_back(testing::image_to_tensor(testing::render_word(word, 48), rec_mean, rec_std, 1));
  // Enlarging the capture and turning it into a tensor are part of the timed work, but the word
  // tensors are made once beforehand. Detection's output is dropped and the same three words are
  // read each time, so the work does not vary between runs.
  auto read_capture = [&] {
    cv::Mat big;
    cv::resize(capture, big, {960, 320}, 0, 0, cv::INTER_CUBIC);
    (void)det->run({testing::image_to_tensor(big, det_mean, det_std, 32)});
    for (const Tensor& w : words) (void)rec->run({w});
  };
  for (int i = 0; i < 3; ++i) read_capture();
  const double capture_read = median_ms(runs, read_capture);
  // A single run without warm-up, because a second one would find the plan already built. The word
  // has to render at a width none of the three words above has. Rendering it and making its tensor
  // fall inside the time too.
  const double first_width = median_ms(1, [&] { (void)rec->run({testing::image_to_tensor(testing::render_word("Qz", 48), rec_mean, rec_std, 1)}); });

  std::printf("model load (median of 5): detection %.1f ms, recognition %.1f ms\n", det_load, rec_load);
  std::printf("detection 960x320 (median of %d): ours %.2f ms, OpenCV DNN %.2f ms, ratio ours/OpenCV %.2f\n", runs, ours, theirs,
              ours / theirs);
  std::printf("300x100 capture read, detection + 3 words (median of %d): %.2f ms\n", runs, capture_read);
  std::printf("recognition at a width not seen before (plan build included): %.2f ms\n", first_width);
  // A cap set by the user or by run_capped means this process is itself the capped run.
  if (!capped)
    for (const IsaCap& cap : lower_caps) run_capped(argv, cap);
  return 0;
}
