// How well a way of reading captures reads the rendered-names set: names read exactly, read but for case
// or look-alikes (what the roster match can still use), and whether the name under the pointer ranks first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/image/image.hpp"
#include "src/error/app_error.hpp"
#include "src/ocr/paddle/recognition.hpp"
#include "tests/ocr/name_tags.hpp"

namespace tolvo::ocr::testing {

struct ReadingFigures {
  int names = 0;
  // Some candidate spells the name and was read where it is drawn.
  int read_exactly = 0;
  // With the pointer on the name, the first candidate spells it.
  int first_exactly = 0;
  // Of the names not read exactly: the roster match finds them but for letter case, or once look-alike
  // characters and "_" are folded.
  int but_for_case = 0;
  int look_alike = 0;
  // Captures whose pointed name was read exactly, and of those, how often its reading ranks first.
  int pointed = 0;
  int ranked_first = 0;
  std::vector<std::string> misses;
  // Names read exactly whose first candidate, with the pointer on them, is another text.
  std::vector<std::string> not_first;
  std::vector<std::string> rank_failures;
};

using CaptureReader = std::function<Result<std::vector<paddle::Reading>, AppError>(const image::RgbImage&)>;

Result<ReadingFigures, std::string> score_rendered_set(const std::vector<RenderedCapture>& set, const CaptureReader& read);

// One line: the counts and their shares of all names.
std::string figures_summary(const ReadingFigures& figures);

}  // namespace tolvo::ocr::testing
