// The heap the two text networks keep once loaded and at rest: loads them as the program does, reads a run of
// captures (mostly the default region with varied names, a few other region sizes), gives back their working
// memory after each as the name reader does, and prints malloc's live bytes at each stage. Run it under a heap
// profiler to see which allocation sites hold the figure at the end:
//   nn_heap [captures]
//   heaptrack build/bench/bench/nn_heap; heaptrack_print --print-leaks 1 <its output>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "src/ocr/paddle/engine.hpp"
#include "src/ocr/paddle/reader.hpp"
#include "tests/ocr/models_folder.hpp"
#include "tests/ocr/name_tags.hpp"

namespace {

using namespace tolvo;
namespace paddle = ocr::paddle;
namespace testing = ocr::testing;

// malloc's arenas: the main one and one per thread that ever met contention in it.
int arena_count() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  if (!out) return -1;
  malloc_info(0, out);
  std::fclose(out);
  int heaps = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")); ++at) ++heaps;
  std::free(text);
  return heaps;
}

// The process's resident anonymous memory (heap, mapped blocks, the networks' working memory), in MiB.
double resident_anonymous_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr) / 1024;
  return -1;
}

void print_heap(const char* stage) {
  const struct mallinfo2 info = mallinfo2();
  std::printf("%-30s live %6.2f MiB  free in arenas %6.2f MiB  mapped %5.2f MiB  arenas %d  resident anonymous %6.2f MiB\n",
              stage, static_cast<double>(info.uordblks) / (1 << 20), static_cast<double>(info.fordblks) / (1 << 20),
              static_cast<double>(info.hblkhd) / (1 << 20), arena_count(), resident_anonymous_mib());
}

// One capture of the given region, two or three names at random rows, like those taken over the game.
image::RgbImage random_capture(std::uint32_t width, std::uint32_t height, std::mt19937& rng) {
  const std::vector<std::string> fonts{"DejaVu Sans Bold", "Liberation Sans Bold", "Nimbus Sans Bold"};
  std::vector<testing::NameTag> tags;
  const int rows = 2 + static_cast<int>(rng() % 2);
  for (int row = 0; row < rows; ++row) {
    const int pixels = 16 + static_cast<int>(rng() % 13);
    const int y = static_cast<int>(height) * row / rows + 2;
    const int x = static_cast<int>(rng() % (width / 4));
    tags.push_back({testing::random_username(rng), fonts[rng() % fonts.size()], pixels, x, y});
  }
  return testing::render_capture(width, height, tags, testing::Background::busy, static_cast<std::uint32_t>(rng()));
}

}  // namespace

int main(int argc, char** argv) {
  const int captures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  print_heap("start");
  auto loaded = paddle::load_engine_from_folder(testing::source_models_folder());
  if (!loaded) {
    std::fprintf(stderr, "%s\n", fmt_app_error(loaded.error()).c_str());
    return 1;
  }
  // Never freed, so that a heap profiler reports what the networks hold at rest as the program's leaks.
  const paddle::OcrEngine& engine = **new std::shared_ptr<const paddle::OcrEngine>(*loaded);
  print_heap("networks loaded");

  // Every fifth capture comes from a region of another size, as after a change of the capture settings.
  const std::pair<std::uint32_t, std::uint32_t> other_regions[] = {{400, 120}, {240, 80}, {360, 100}};
  std::mt19937 rng(2024);
  std::size_t readings = 0;
  std::vector<double> times;
  for (int i = 0; i < captures; ++i) {
    const auto [width, height] = i % 5 == 4 ? other_regions[(i / 5) % 3] : std::pair<std::uint32_t, std::uint32_t>{300, 100};
    const image::RgbImage capture = random_capture(width, height, rng);
    const auto start = std::chrono::steady_clock::now();
    auto read = paddle::read_text(engine, capture);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!read) {
      std::fprintf(stderr, "capture %d: %s\n", i, fmt_app_error(read.error()).c_str());
      return 1;
    }
    readings += read->size();
    engine.detection.release_working_memory();
    engine.recognition.release_working_memory();
    if (i == 0) print_heap("after the first capture");
  }
  // Most captures meet a name width not read before, so these times include compiling the network for it.
  std::sort(times.begin(), times.end());
  std::printf("%d captures, %zu readings; reading took %.1f ms at the median, %.1f ms at the longest\n", captures,
              readings, times[times.size() / 2], times.back());
  print_heap("after the captures, at rest");
  malloc_trim(0);
  print_heap("after malloc_trim");
  return 0;
}
