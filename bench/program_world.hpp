// The real program (a test build) in the end-to-end world, as a staff member leaves it running: the pages
// signed in with the test server open in the mod panel, the roster watched, the game in front. What the
// memory and shift benchmarks do to it goes through here: captures, live events and stream drops at the
// fake, the main window hidden to the tray and shown again.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/process_usage.hpp"
#include "platform/base/result.hpp"
#include "platform/http/client.hpp"
#include "platform/json/value.hpp"
#include "tests/e2e/capture_world.hpp"

namespace tolvo::bench {

struct ProgramWorldOptions {
  std::filesystem::path program;
  // Players added to the watched server's roster besides the drawn ones (not drawn by the game).
  int extra_players = 0;
  // The staff member has a shift running on the test server.
  bool on_duty = false;
  // More "NAME=value" entries for the program's environment.
  std::vector<std::string> program_environment = {};
};

class ProgramWorld {
 public:
  static Result<std::unique_ptr<ProgramWorld>, std::string> start(const ProgramWorldOptions& options, bool* skip);

  e2e::CaptureWorld& world() { return *world_; }
  testing::AppProcess& app() { return *app_; }
  pid_t program_pid() const { return pid_; }
  std::vector<ProgramProcess> processes() const { return program_processes(pid_); }

  // One capture key press over the drawn player; waits until the overlay shows the result.
  Result<void, std::string> capture();
  // The overlay's close key, as a user sends the card away; waits until the card has closed and hidden.
  Result<void, std::string> dismiss_overlay();
  Result<void, std::string> hide_main_window();
  Result<void, std::string> show_main_window();
  // One live event on the test server's stream; the fake's state is left as it is.
  Result<void, std::string> send_event(const std::string& event, const json::Value& data);
  // Ends the test server's streams by resetting their connections, as a network drop would.
  Result<void, std::string> drop_streams();
  // The fake's control API (tests/fakes/README.md).
  Result<json::Value, std::string> fake_control(http::Method method, const std::string& path, const json::Value* body);

 private:
  ProgramWorld() = default;
  Result<void, std::string> bring_up(const ProgramWorldOptions& options, bool* skip);
  Result<void, std::string> shape_the_fake(const ProgramWorldOptions& options);
  std::size_t done_count();

  std::unique_ptr<e2e::CaptureWorld> world_;
  std::unique_ptr<testing::AppProcess> app_;
  std::optional<http::Client> fake_client_;
  pid_t pid_ = 0;
};

// The flags every benchmark of the real program takes: --program (repeatable), --players, --env (repeatable).
struct BenchArguments {
  std::vector<std::string> programs;
  int players = 0;
  // More "NAME=value" entries for the program's environment (a heap profiler's preload, for example).
  std::vector<std::string> environment;
};

// A benchmark's own "--flag value"; false for a flag it does not know.
using OwnFlag = std::function<bool(const std::string& flag, const std::string& value)>;

// Reads "--flag value" pairs: the shared flags into `arguments`, the rest through `own`. False on a flag
// without a value or one nobody knows.
bool parse_arguments(int argc, char** argv, BenchArguments& arguments, const OwnFlag& own);

// Starts `program` in a world shaped by the shared flags. On failure prints "<bench>: <program>: <why>" and
// gives the exit status: 77 when the world cannot be had here (a skip), 1 otherwise.
Result<std::unique_ptr<ProgramWorld>, int> start_world(const char* bench, const std::string& program,
                                                       const BenchArguments& arguments, bool on_duty);

// Runs `run` for each program in turn; the exit status is the last failure's, 0 when none failed.
int run_each(const std::vector<std::string>& programs, const std::function<int(const std::string&)>& run);

}  // namespace tolvo::bench
