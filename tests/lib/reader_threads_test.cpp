/*
 * Pins the size and waiting mode of the reader's thread team.
 */
#include <gtest/gtest.h>

#include "src/lib/reader_threads.hpp"

namespace tolvo {
namespace {

TEST(ReaderThreadTeam, HalfTheProcessorsBetweenOneAndFourWithPassiveWaits) {
  // Halves round down and are then limited: 1 gives 1 instead of 0, 3 gives 1, 9 gives 4 and 64
  // stays at 4.
  const std::pair<unsigned, unsigned> processors_to_threads[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 3},
                                                                 {8, 4}, {9, 4}, {64, 4}};
  for (const auto& [processors, threads] : processors_to_threads) {
    const nn::ThreadTeam team = reader_thread_team(processors);
    EXPECT_EQ(team.threads, threads) << processors << " processors";
    EXPECT_TRUE(team.passive_waits);
  }
}

}  // namespace
}  // namespace tolvo
