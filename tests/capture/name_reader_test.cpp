/*
 * Runs the recognizer warm-up with a model folder lookup that fails, then checks that no engine
 * was stored and that the failure was logged twice, once as an error and once as a notice.
 */
#include "src/capture/name_reader.hpp"

#include <gtest/gtest.h>

#include "tests/core/test_support.hpp"

namespace tolvo::capture {
namespace {

TEST(WarmUpNameReader, AFailedLoadIsLoggedForTheUserAndLeavesTheSlotEmpty) {
  ocr::paddle::OcrEngineSlot slot;
  testing::LogWatch log;
  warm_up_name_reader(slot, [] { return Result<std::filesystem::path, std::string>(Err(std::string("no resource folder"))); });

  EXPECT_FALSE(ocr::paddle::engine_loaded(slot));
  // Both messages end in this text, "model file missing: no resource folder".
  const std::string text = fmt_app_error(AppError(ErrorKind::ModelMissing, "no resource folder"));
  bool error_logged = false, notice_logged = false;
  for (const auto& record : log.records()) {
    // Flags gather over the whole log, so neither the order of the two records nor other records
    // between them matter.
    error_logged |= record.level == "ERROR" && record.target == "tolvo_ondel_lib" &&
                    record.message == "recognizer warmup failed: " + text;
    notice_logged |= record.level == "WARN" && record.target == "notice" &&
                     record.message == "The name reader couldn't load: " + text;
  }
  EXPECT_TRUE(error_logged);
  EXPECT_TRUE(notice_logged);
}

}  // namespace
}  // namespace tolvo::capture
