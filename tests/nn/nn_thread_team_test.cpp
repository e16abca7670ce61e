// The inference thread team: which settings are added, and a program that adopts them really runs its
// OpenMP runtime with them (the runtime prints what it read when OMP_DISPLAY_ENV is set).
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "platform/nn/thread_team.hpp"
#include "tests/support/program_run.hpp"

namespace tolvo::nn {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

EnvironmentLookup environment_of(std::map<std::string, std::string> variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    if (it == variables.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

TEST(ThreadTeam, AddsOnlyTheSettingsTheEnvironmentLacks) {
  EXPECT_EQ(missing_team_settings({4, true}, environment_of({})),
            (Settings{{"OMP_NUM_THREADS", "4"}, {"OMP_WAIT_POLICY", "passive"}}));
  EXPECT_EQ(missing_team_settings({1, false}, environment_of({{"OMP_NUM_THREADS", ""}})),
            (Settings{{"OMP_NUM_THREADS", "1"}, {"OMP_WAIT_POLICY", "active"}}));
  EXPECT_EQ(missing_team_settings({4, true}, environment_of({{"OMP_NUM_THREADS", "8"}})),
            (Settings{{"OMP_WAIT_POLICY", "passive"}}));
  EXPECT_EQ(missing_team_settings({4, true}, environment_of({{"OMP_NUM_THREADS", "8"}, {"OMP_WAIT_POLICY", "active"}})),
            Settings{});
  EXPECT_EQ(missing_team_settings({0, true}, environment_of({{"OMP_WAIT_POLICY", "active"}})),
            (Settings{{"OMP_NUM_THREADS", "1"}}));
}

TEST(ThreadTeam, ThereIsAlwaysAProcessorToRunOn) { EXPECT_GE(available_processors(), 1u); }

// What the OpenMP runtime printed when it loaded, one map per load.
std::vector<std::map<std::string, std::string>> runtime_displays(const std::string& output) {
  std::vector<std::map<std::string, std::string>> displays;
  const std::regex setting(R"(^\s+(OMP_NUM_THREADS|OMP_WAIT_POLICY) = '([^']*)')");
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.find("OPENMP DISPLAY ENVIRONMENT BEGIN") != std::string::npos) displays.emplace_back();
    std::smatch match;
    if (!displays.empty() && std::regex_search(line, match, setting)) displays.back()[match[1]] = match[2];
  }
  return displays;
}

TEST(ThreadTeam, AProgramRestartsOnceAndItsRuntimeRunsWithTheTeam) {
  const auto run = tolvo::testing::run_program(
      {TOLVO_THREAD_TEAM_PROBE}, {"OMP_DISPLAY_ENV=true", "OMP_NUM_THREADS", "OMP_WAIT_POLICY", "TOLVO_THREAD_TEAM_ADDED"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto displays = runtime_displays(run.output);
  ASSERT_EQ(displays.size(), 2u) << "the runtime loads once before the restart and once after\n" << run.output;
  EXPECT_EQ(displays[1].at("OMP_NUM_THREADS"), "3") << run.output;
  EXPECT_EQ(displays[1].at("OMP_WAIT_POLICY"), "PASSIVE") << run.output;
  // The program's own environment is as it was given, for the programs it starts.
  EXPECT_NE(run.output.find("OMP_NUM_THREADS=(unset)\nOMP_WAIT_POLICY=(unset)\nTOLVO_THREAD_TEAM_ADDED=(unset)\n"
                            "TOLVO_THREAD_TEAM_NAME=(unset)\n"),
            std::string::npos)
      << run.output;
  // Named as the system named its launch (the first 15 bytes of the file name), not "exe".
  EXPECT_NE(run.output.find("comm=thread_team_pro\n"), std::string::npos) << run.output;
}

TEST(ThreadTeam, SettingsAlreadyGivenAreKeptWithoutARestart) {
  const auto run = tolvo::testing::run_program({TOLVO_THREAD_TEAM_PROBE},
                                               {"OMP_DISPLAY_ENV=true", "OMP_NUM_THREADS=2", "OMP_WAIT_POLICY=active"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto displays = runtime_displays(run.output);
  ASSERT_EQ(displays.size(), 1u) << run.output;
  EXPECT_EQ(displays[0].at("OMP_NUM_THREADS"), "2");
  EXPECT_EQ(displays[0].at("OMP_WAIT_POLICY"), "ACTIVE");
  EXPECT_NE(run.output.find("OMP_NUM_THREADS=2\nOMP_WAIT_POLICY=active\n"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tolvo::nn
