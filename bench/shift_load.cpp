// What the real program costs over a staff member's shift: each process's processor share and private
// memory, printed each minute, and the least-squares growth of private memory per hour over the second half.
//   shift_load [--program PATH]... [--minutes N] [--mix shift|idle|events|captures|burst] [--players N] [--env NAME=value]
// The program (a test build; the tree's own by default; several --program give before and after in one
// run) runs in a world of its own, signed in, on duty, with the test server's mod panel shown. Mixes:
//   shift     (default) the live stream at about 40 events a minute (joins, kills, a mod call every 11 s)
//             with the feed's logs growing, a punishment logged every minute, a capture every 26 s, the
//             main window hidden to the tray in minutes 10-12 of every 15, and the stream dropped every 11
//             minutes from minute 5
//   idle      nothing happens: what being on duty with the panel shown costs
//   events    one event every 2 s
//   captures  a capture every 2.6 s with the main window hidden, each card sent away with the close key
//             1.2 s after it showed, as a card closes after nearly every capture (the overlay's growth per
//             capture)
//   burst     50 events at once after a quiet minute; prints how long the main page kept a command waiting
//             (a stand-in for input: the command crosses the same main thread of the web process)
// At the end it prints, process by process, the kinds of mapping whose private memory moved since minute 1
// (what grows says whose memory it is: see private_mb_by_mapping). Built and run like capture_latency
// (scripts/bench.sh).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_usage.hpp"
#include "bench/program_world.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tolvo::bench::ProgramWorld;
using tolvo::json::Value;

constexpr int feed_log_cap = 100;

struct Arguments {
  tolvo::bench::BenchArguments world;
  int minutes = 10;
  std::string mix = "shift";
};

bool parse(int argc, char** argv, Arguments& arguments) {
  const bool known = tolvo::bench::parse_arguments(argc, argv, arguments.world, [&](const std::string& flag, const std::string& value) {
    if (flag == "--minutes") arguments.minutes = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--mix") arguments.mix = value;
    else return false;
    return true;
  });
  if (!known) return false;
  const std::vector<std::string> mixes{"shift", "idle", "events", "captures", "burst"};
  if (std::find(mixes.begin(), mixes.end(), arguments.mix) == mixes.end()) return false;
  if (arguments.world.programs.empty()) arguments.world.programs.push_back(TOLVO_APP_BINARY);
  return true;
}

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

Value player_ref(int n) { return {{"id", 200000 + n % 500}, {"username", "Visitor_" + std::to_string(n % 500)}}; }

// The live side of the test server: each event goes out on the stream and into the snapshot's logs.
class GameServer {
 public:
  explicit GameServer(ProgramWorld& world) : world_(world) {}

  tolvo::Result<void, std::string> load() {
    auto state = world_.fake_control(tolvo::http::Method::Get, "state", nullptr);
    if (!state) return tolvo::Err(state.error());
    state_ = std::move(*state);
    return tolvo::Ok{};
  }

  tolvo::Result<void, std::string> event(int n) {
    Value& erlc = state_["servers"][0]["erlc"];
    const std::int64_t at = unix_now();
    std::string name;
    Value data;
    if (n % 7 == 3) {
      name = "modcall";
      data = {{"call", {{"caller", player_ref(n)}, {"moderator", nullptr}}}};
      append(erlc["modCalls"], {{"at", at}, {"caller", player_ref(n)}, {"moderator", nullptr}});
    } else if (n % 3 == 0) {
      name = "kill";
      data = {{"killer", player_ref(n)}, {"killed", player_ref(n + 1)}};
      append(erlc["killLogs"], {{"at", at}, {"killer", player_ref(n)}, {"killed", player_ref(n + 1)}});
    } else {
      name = "join";
      const bool joined = n % 2 == 0;
      data = {{"player", player_ref(n)}, {"joined", joined}};
      append(erlc["joinLogs"], {{"at", at}, {"player", player_ref(n)}, {"joined", joined}});
    }
    if (auto patched = patch(); !patched) return patched;
    return world_.send_event(name, data);
  }

  tolvo::Result<void, std::string> punishment(int n) {
    Value& list = state_["servers"][0]["punishments"];
    const Value record{{"id", "bench-" + std::to_string(n)}, {"username", player_ref(n)["username"]},
                       {"robloxId", std::to_string(player_ref(n)["id"].get<int>())},
                       {"type", "Warning"},  {"reason", "Bench reason " + std::to_string(n)},
                       {"moderatorId", "1"}, {"moderator", "staff"},
                       {"issuedAt", unix_now()}, {"expiresAt", nullptr},
                       {"active", true},     {"temporary", false},
                       {"liftedEarly", false}};
    list.insert(list.begin(), record);
    return patch();
  }

 private:
  static void append(Value& log, Value entry) {
    if (!log.is_array()) log = Value::array();
    log.push_back(std::move(entry));
    if (log.size() > feed_log_cap) log.erase(log.begin());
  }

  tolvo::Result<void, std::string> patch() {
    auto patched = world_.fake_control(tolvo::http::Method::Put, "state", &state_);
    if (!patched) return tolvo::Err(patched.error());
    return tolvo::Ok{};
  }

  ProgramWorld& world_;
  // Only this side changes the fake's state while the benchmark runs, so it is written back whole.
  Value state_;
};

struct Minute {
  double hour = 0;
  std::map<std::string, double> share;
  std::map<std::string, double> private_mb;
};

void print_minute(int minute, const Minute& figures, const std::vector<tolvo::bench::ProgramProcess>& processes) {
  std::printf("minute %3d", minute);
  double share = 0, memory = 0;
  for (const auto& process : processes) {
    const auto s = figures.share.find(process.role);
    const auto m = figures.private_mb.find(process.role);
    if (s == figures.share.end() || m == figures.private_mb.end()) continue;
    std::printf("  %s %5.1f%% %6.1f MB", process.role.c_str(), s->second, m->second);
    share += s->second;
    memory += m->second;
  }
  std::printf("  | total %5.1f%% %6.1f MB\n", share, memory);
  std::fflush(stdout);
}

void print_growth(const std::vector<Minute>& minutes, const std::vector<tolvo::bench::ProgramProcess>& processes) {
  const std::size_t from = minutes.size() / 2;
  std::printf("private memory growth over minutes %zu-%zu (least squares, MB per hour):", from + 1, minutes.size());
  for (const auto& process : processes) {
    std::vector<double> hours, values;
    for (std::size_t i = from; i < minutes.size(); ++i) {
      const auto m = minutes[i].private_mb.find(process.role);
      if (m == minutes[i].private_mb.end()) continue;
      hours.push_back(minutes[i].hour);
      values.push_back(m->second);
    }
    std::printf("  %s %+.1f", process.role.c_str(), tolvo::bench::slope_per_hour(hours, values));
  }
  std::printf("\n");
}

using MappingKinds = std::map<std::string, std::map<std::string, double>>;  // by role, then kind

MappingKinds mapping_kinds(const std::vector<tolvo::bench::ProgramProcess>& processes) {
  MappingKinds kinds;
  for (const auto& process : processes) {
    if (auto of = tolvo::bench::private_mb_by_mapping(process.pid)) kinds[process.role] = std::move(*of);
  }
  return kinds;
}

// The kinds of mapping whose private memory moved by half a megabyte or more between two minutes.
void print_mapping_growth(const MappingKinds& first, const MappingKinds& last, int first_minute, int last_minute) {
  std::printf("private memory by mapping, minute %d -> %d (MB):\n", first_minute, last_minute);
  for (const auto& [role, kinds] : last) {
    const auto before = first.find(role);
    if (before == first.end()) continue;
    std::string moved;
    for (const auto& [kind, megabytes] : kinds) {
      const auto was = before->second.find(kind);
      const double from = was == before->second.end() ? 0 : was->second;
      if (std::abs(megabytes - from) < 0.5) continue;
      char text[96];
      std::snprintf(text, sizeof text, "  %s %.1f -> %.1f", kind.c_str(), from, megabytes);
      moved += text;
    }
    if (!moved.empty()) std::printf("  %s:%s\n", role.c_str(), moved.c_str());
  }
}

// The longest a command to the main page waited over `span`, polled back to back. The command is run by a
// script in the page that calls the back end and reports back, so it waits for the page's main thread (the
// thread that handles input) twice and for the program's main thread: a long task in either shows here. A
// command that fails answers at once and says nothing of that wait, so failures are counted apart.
double longest_command_wait(tolvo::testing::AppProcess& app, std::chrono::milliseconds span) {
  double longest = 0;
  int commands = 0, failed = 0;
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
    const auto sent = Clock::now();
    const auto answer = app.request({{"op", "invoke"}, {"window", "main"}, {"cmd", "concealed"}, {"timeoutMs", 10000}});
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    ++commands;
    if (!answer || !answer->is_object() || !answer->value("ok", false)) ++failed;
    std::this_thread::sleep_for(10ms);
  }
  if (failed > 0) std::fprintf(stderr, "shift_load: %d of %d commands to the main page failed\n", failed, commands);
  return longest;
}

int run_burst(ProgramWorld& world, GameServer& server) {
  std::this_thread::sleep_for(60s);
  std::printf("quiet: the longest command wait over 10 s %.0f ms\n", longest_command_wait(world.app(), 10s));
  std::thread burst([&] {
    for (int n = 0; n < 50; ++n) {
      if (auto sent = server.event(n); !sent) std::fprintf(stderr, "shift_load: %s\n", sent.error().c_str());
    }
  });
  const double longest = longest_command_wait(world.app(), 15s);
  burst.join();
  std::printf("burst of 50 events: the longest command wait over 15 s %.0f ms\n", longest);
  return 0;
}

int run_program(const std::string& program, const Arguments& arguments) {
  auto started = tolvo::bench::start_world("shift_load", program, arguments.world, true);
  if (!started) return started.error();
  ProgramWorld& world = **started;
  GameServer server(world);
  if (auto loaded = server.load(); !loaded) {
    std::fprintf(stderr, "shift_load: %s\n", loaded.error().c_str());
    return 1;
  }
  std::printf("%s: mix %s, %d minutes, %d players\n", program.c_str(), arguments.mix.c_str(), arguments.minutes,
              arguments.world.players + 2);
  if (arguments.mix == "burst") return run_burst(world, server);
  if (arguments.mix == "captures") {
    if (auto hidden = world.hide_main_window(); !hidden) std::fprintf(stderr, "shift_load: %s\n", hidden.error().c_str());
  }

  const auto processes = world.processes();
  tolvo::bench::ProcessorMeter meter;
  meter.sample(processes);
  std::vector<Minute> minutes;
  MappingKinds first_mappings;
  const auto start = Clock::now();
  auto next_event = start, next_capture = start + 5s, next_punishment = start + 30s;
  std::optional<Clock::time_point> next_dismissal;
  int events = 0, captures = 0, punishments = 0, failures = 0;
  bool hidden = arguments.mix == "captures";
  auto report = [&](const char* what, const tolvo::Result<void, std::string>& done) {
    if (done) return;
    ++failures;
    std::fprintf(stderr, "shift_load: %s: %s\n", what, done.error().c_str());
  };

  for (int minute = 1; minute <= arguments.minutes; ++minute) {
    const auto minute_end = start + std::chrono::minutes(minute);
    if (arguments.mix == "shift") {
      const bool hide = (minute - 1) % 15 >= 10 && (minute - 1) % 15 <= 12;
      if (hide && !hidden) report("hide", world.hide_main_window());
      if (!hide && hidden) report("show", world.show_main_window());
      hidden = hide;
      if (minute >= 5 && (minute - 5) % 11 == 0) report("stream drop", world.drop_streams());
    }
    while (Clock::now() < minute_end) {
      const auto now = Clock::now();
      if (arguments.mix == "shift" || arguments.mix == "events") {
        if (now >= next_event) {
          report("event", server.event(events++));
          next_event += arguments.mix == "shift" ? 1500ms : 2000ms;
        }
      }
      if (arguments.mix == "shift" && now >= next_punishment) {
        report("punishment", server.punishment(punishments++));
        next_punishment += 60s;
      }
      if ((arguments.mix == "shift" || arguments.mix == "captures") && now >= next_capture) {
        report("capture", world.capture());
        ++captures;
        // From the end of this capture: a late one must not bring the next under the capture rate limit.
        next_capture = Clock::now() + (arguments.mix == "shift" ? 26s : 2600ms);
        // The shift's cards close by themselves, after the settings' 6 s.
        if (arguments.mix == "captures") next_dismissal = Clock::now() + 1200ms;
      }
      if (next_dismissal && now >= *next_dismissal) {
        report("dismissal", world.dismiss_overlay());
        next_dismissal.reset();
      }
      std::this_thread::sleep_for(50ms);
    }
    meter.sample(processes);
    Minute figures;
    figures.hour = std::chrono::duration<double, std::ratio<3600>>(Clock::now() - start).count();
    const auto shares = meter.shares();
    for (const auto& process : processes) {
      const auto share = shares.find(process.pid);
      const auto memory = tolvo::bench::memory_of(process.pid);
      if (share == shares.end() || !memory) continue;
      figures.share[process.role] = share->second;
      figures.private_mb[process.role] = memory->private_mb;
    }
    print_minute(minute, figures, processes);
    if (minute == 1) first_mappings = mapping_kinds(processes);
    minutes.push_back(std::move(figures));
  }
  print_growth(minutes, processes);
  if (arguments.minutes > 1) print_mapping_growth(first_mappings, mapping_kinds(processes), 1, arguments.minutes);
  std::printf("events %d, captures %d, punishments %d, failed steps %d\n", events, captures, punishments, failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parse(argc, argv, arguments)) {
    std::fprintf(stderr,
                 "usage: shift_load [--program PATH]... [--minutes N] [--mix shift|idle|events|captures|burst] "
                 "[--players N] [--env NAME=value]\n");
    return 2;
  }
  return tolvo::bench::run_each(arguments.world.programs,
                                [&](const std::string& program) { return run_program(program, arguments); });
}
