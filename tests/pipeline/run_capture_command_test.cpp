/*
 * Checks that the run_capture command passes one press to the context's CaptureTrigger and
 * resolves to null.
 */
#include <gtest/gtest.h>

#include "src/pipeline/capture_trigger.hpp"
#include "tests/lib/command_fixture.hpp"

namespace tolvo::testing {
namespace {

class CountingTrigger final : public pipeline::CaptureTrigger {
 public:
  int presses = 0;
  void trigger_capture() override { ++presses; }
};

TEST_F(CommandTest, RunCaptureStartsACaptureAndAnswersNullAtOnce) {
  CountingTrigger trigger;
  context_.capture = &trigger;
  const auto outcome = call("run_capture");
  EXPECT_EQ(outcome.resolved, "null");
  EXPECT_EQ(trigger.presses, 1);
}

TEST_F(CommandTest, RunCaptureWithoutACaptureFacilityFails) {
  // No trigger has been set on the context here, so the command is rejected with the runtime error
  // code.
  const auto outcome = call("run_capture");
  ASSERT_TRUE(outcome.rejected);
  EXPECT_TRUE(outcome.rejected->ends_with("(E_RUNTIME)"));
}

}  // namespace
}  // namespace tolvo::testing
