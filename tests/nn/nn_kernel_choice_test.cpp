// No convolution, transposed convolution, matmul or pooling of the two text networks falls back to
// oneDNN's plain reference loops, here and on the lower instruction sets our users' processors have.
// oneDNN fixes its instruction set once per process, so the lower ones are checked in child processes
// started with ONEDNN_MAX_CPU_ISA.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "build_config.hpp"
#include "platform/nn/model.hpp"
#include "tests/support/program_run.hpp"

namespace tolvo::nn::testing {
namespace {

const std::filesystem::path models = std::filesystem::path(std::string(tolvo::build::source_dir)) / "models";
const std::set<std::string> heavy_kinds{"convolution", "deconvolution", "matmul", "pooling"};

struct NetworkInput {
  const char* file;
  std::vector<int64_t> shape;
};

// Detection of a 300 x 100 capture (enlarged to 960 x 320) and of a 100 x 40 one (to 416 x 160), and
// recognition crops from the narrowest to the widest.
const NetworkInput network_inputs[] = {
    {"ppocr-detection.onnx", {1, 3, 320, 960}}, {"ppocr-detection.onnx", {1, 3, 160, 416}},
    {"ppocr-recognition.onnx", {1, 3, 48, 16}}, {"ppocr-recognition.onnx", {1, 3, 48, 132}},
    {"ppocr-recognition.onnx", {1, 3, 48, 320}}, {"ppocr-recognition.onnx", {1, 3, 48, 960}},
};

bool models_installed() {
  return std::filesystem::exists(models / "ppocr-detection.onnx") && std::filesystem::exists(models / "ppocr-recognition.onnx");
}

TEST(KernelChoice, NoHeavyStepRunsOnReferenceLoops) {
  if (!models_installed()) GTEST_SKIP() << "models not found in " << models << " (run make setup)";
  std::printf("kernels at %s\n", kernel_isa_name().c_str());
  std::map<std::string, Model> loaded;
  for (const NetworkInput& input : network_inputs) {
    if (!loaded.contains(input.file)) {
      auto model = Model::load_file(models / input.file);
      ASSERT_TRUE(model) << model.error();
      loaded.emplace(input.file, std::move(*model));
    }
    auto kernels = loaded.at(input.file).kernels_for({input.shape});
    ASSERT_TRUE(kernels) << kernels.error();
    int heavy = 0;
    for (const KernelChoice& k : *kernels) {
      if (!heavy_kinds.contains(k.kind)) continue;
      ++heavy;
      EXPECT_FALSE(k.implementation.starts_with("ref")) << input.file << " at width " << input.shape[3] << ": a " << k.kind
                                                        << " runs on " << k.implementation << " at " << kernel_isa_name();
    }
    EXPECT_GT(heavy, 10) << input.file << ": the network's convolutions should run on oneDNN";
  }
}

// The child runs the test above with the instruction set capped; it must report running at the cap or
// below (a processor may lack the cap's instructions).
void expect_clean_run_capped_at(const std::string& cap, const std::set<std::string>& allowed_isas) {
  if (!models_installed()) GTEST_SKIP() << "models not found in " << models << " (run make setup)";
  const auto run = tolvo::testing::run_program(
      {tolvo::testing::own_executable(), "--gtest_filter=KernelChoice.NoHeavyStepRunsOnReferenceLoops"},
      {"ONEDNN_MAX_CPU_ISA=" + cap});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
  const auto at = run.output.find("kernels at ");
  ASSERT_NE(at, std::string::npos) << run.output;
  const std::string isa = run.output.substr(at + 11, run.output.find('\n', at) - at - 11);
  EXPECT_TRUE(allowed_isas.contains(isa)) << "capped at " << cap << " but ran at " << isa;
}

TEST(KernelChoice, NoHeavyStepRunsOnReferenceLoopsAtAvx2) { expect_clean_run_capped_at("AVX2", {"avx2", "avx", "sse41"}); }

TEST(KernelChoice, NoHeavyStepRunsOnReferenceLoopsAtSse41) { expect_clean_run_capped_at("SSE41", {"sse41"}); }

}  // namespace
}  // namespace tolvo::nn::testing
