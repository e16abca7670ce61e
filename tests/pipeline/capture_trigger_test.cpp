/*
 * Drives trigger_capture with a pointer, a game check and a clock that the test sets by hand, and
 * gathers the jobs it hands over in a vector. An accepted press takes the next ticket, notes
 * whether the game is in front and passes on a job; a press that comes too soon or while capture
 * is disabled leaves both the ticket and the jobs alone. The ticket counter is shared across
 * tests, so they compare against a value read beforehand.
 */
#include "src/pipeline/capture_trigger.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "src/commands/conceal_state.hpp"
#include "src/state/app_state.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::pipeline {
namespace {

class FixedPointer final : public PointerQuery {
 public:
  std::optional<PointerPosition> position;
  std::optional<PointerPosition> pointer_position() override { return position; }
};

class Trigger : public ::testing::Test {
 public:
  Trigger()
      : trigger({app, presses, pointer, [this] { return game_in_front; },
                 [this](CaptureJob job) { jobs.push_back(job); }, [this] { return now; }}) {}

  state::AppState app{config::default_settings(), config::default_keybinds()};
  PressWindow presses;
  FixedPointer pointer;
  bool game_in_front = true;
  std::vector<CaptureJob> jobs;
  PressWindow::Clock::time_point now = PressWindow::Clock::time_point{} + std::chrono::hours(1);
  // Declared last because members are built in declaration order and this one is given the ones
  // above.
  PressTrigger trigger;
};

TEST_F(Trigger, AnAcceptedPressHandsOverANumberedJob) {
  pointer.position = PointerPosition{100.5, -20.4};
  // Set to another value first, so that the check below proves the press puts it back to
  // undecided.
  commands::LAST_CONCEAL_STATE = commands::conceal_concealed;
  const auto before = CAPTURE_TICKET.load();
  testing::LogWatch log;

  trigger_capture(trigger);

  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].x, 101);
  EXPECT_EQ(jobs[0].y, -20);
  EXPECT_EQ(jobs[0].ticket, before + 1);
  EXPECT_TRUE(jobs[0].in_roblox);
  EXPECT_EQ(CAPTURE_TICKET.load(), before + 1);
  EXPECT_TRUE(LAST_CAPTURE_IN_ROBLOX.load());
  EXPECT_EQ(commands::LAST_CONCEAL_STATE.load(), commands::conceal_undecided);
  const auto records = log.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().message, "username capture started ticket=" + std::to_string(before + 1) + " x=101 y=-20");

  game_in_front = false;
  pointer.position.reset();
  // Exactly the shortest spacing at which a second press is accepted; the next test shows 699 ms
  // being refused.
  now += std::chrono::milliseconds(700);
  trigger_capture(trigger);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].ticket, before + 2);
  EXPECT_FALSE(jobs[1].in_roblox);
  EXPECT_FALSE(LAST_CAPTURE_IN_ROBLOX.load());
  EXPECT_EQ(jobs[1].x, 0);  // no pointer position: the capture goes on at (0, 0)
  EXPECT_EQ(jobs[1].y, 0);
}

TEST_F(Trigger, RefusedAndDisabledPressesChangeNothing) {
  const auto before = CAPTURE_TICKET.load();
  trigger_capture(trigger);
  ASSERT_EQ(jobs.size(), 1u);

  now += std::chrono::milliseconds(699);
  trigger_capture(trigger);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(CAPTURE_TICKET.load(), before + 1);

  auto settings = app.settings.read();
  settings.behaviour.capture_enabled = false;
  app.settings.replace(settings);
  now += std::chrono::seconds(5);
  trigger_capture(trigger);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(CAPTURE_TICKET.load(), before + 1);

  // The disabled press was not counted either: enabled again, the next press is accepted.
  settings.behaviour.capture_enabled = true;
  app.settings.replace(settings);
  // The clock has not moved since the disabled press, so had that press been counted, this one
  // would come 0 ms after it and be refused.
  trigger_capture(trigger);
  EXPECT_EQ(jobs.size(), 2u);
}

TEST(RoundToPoint, RoundsHalvesAwayFromZeroAndClampsIntoInt32) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  const std::pair<double, std::int32_t> cases[] = {
      {2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.4, 0}, {1e12, hi}, {-1e12, lo},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), hi},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(round_to_point(value), expected) << value;
}

}  // namespace
}  // namespace tolvo::pipeline
