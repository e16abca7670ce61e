/*
 * Brings a program under test up against a fake server and drives it for the benchmarks, turning
 * each step that fails into an error text. The order in bring_up matters: the fake's routing comes
 * first, then the fake's state, then the signed-in pages, and only then the program's process.
 * After that, captures and window changes go through the world and the program's control
 * connection, while live events and stream drops go to the fake over HTTP. Each action on the
 * overlay or the main window waits for a visible effect before it returns, so a benchmark can
 * chain them without sleeping.
 */
#include "bench/program_world.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/page_sign_in.hpp"
#include "build_config.hpp"
#include "platform/json/parse.hpp"

namespace tolvo::bench {
namespace {

using namespace std::chrono_literals;

constexpr const char* drawn_player = "Builderman";
constexpr std::int64_t drawn_player_id = 501;
constexpr const char* capture_key = "Ctrl+Shift+X";
constexpr const char* close_key = "Escape";
constexpr auto program_start_wait = std::chrono::seconds(120);
constexpr auto capture_wait = std::chrono::seconds(60);
constexpr auto window_wait = std::chrono::seconds(20);

json::Value roster_player(std::int64_t id, const std::string& name) {
  return {{"id", id},          {"username", name}, {"team", "Civilian"},
          {"callsign", nullptr}, {"permission", "Normal"}, {"staff", false}};
}

json::Value running_shift(const std::string& user_id) {
  // Begins 600 seconds before now, so the shift has been running for ten minutes when the program
  // first sees it.
  const auto started = static_cast<std::int64_t>(std::time(nullptr)) - 600;
  return {{"id", "bench-shift"},  {"userId", user_id},  {"nickname", nullptr}, {"type", "General"},
          {"active", true},       {"onBreak", false},   {"startedAt", started}, {"breakSeconds", 0},
          {"addedSeconds", 0},    {"removedSeconds", 0}, {"endedAt", nullptr},   {"breakStartedAt", nullptr}};
}

}  // namespace

Result<std::unique_ptr<ProgramWorld>, std::string> ProgramWorld::start(const ProgramWorldOptions& options, bool* skip) {
  // The constructor is private, so std::make_unique cannot reach it. When bring_up fails, the
  // half-built world is destroyed here with whatever it had already started.
  std::unique_ptr<ProgramWorld> world(new ProgramWorld());
  if (auto up = world->bring_up(options, skip); !up) return Err(std::move(up).error());
  return world;
}

Result<void, std::string> ProgramWorld::bring_up(const ProgramWorldOptions& options, bool* skip) {
  e2e::WorldOptions world_options{{{drawn_player, drawn_player_id}}, true, 4000};
  // The program is started further down, once the fake's state and the signed-in pages are ready
  // for its first requests.
  world_options.start_program = false;
  world_options.program_environment = options.program_environment;
  // The only step handed `skip`, so this is where a missing requirement is told apart from a
  // failure.
  auto world = e2e::CaptureWorld::start(world_options, skip);
  if (!world) return Err(std::move(world).error());
  world_ = std::move(*world);
  // Built once the fake has put its routing into this process's environment.
  http::ClientOptions client_options;
  client_options.total_timeout = std::chrono::seconds(30);
  auto client = http::Client::build(client_options);
  if (!client) return Err("no client for the fake: " + client.error());
  fake_client_.emplace(std::move(*client));
  if (auto shaped = shape_the_fake(options); !shaped) return shaped;

  // Read again after shaping, to take the account from what the fake now holds. The first
  // session's token is paired with the first user, so these two entries must belong together.
  auto state = fake_control(http::Method::Get, "state", nullptr);
  if (!state) return Err(state.error());
  const json::Value& user = (*state)["users"][0];
  const PageAccount account{(*state)["sessions"][0]["token"].get<std::string>(), user["id"].get<std::string>(),
                            user["username"].get<std::string>(), std::string(e2e::server_id)};
  if (auto signed_in = sign_in_pages(*world_, options.program, account); !signed_in) return signed_in;

  app_ = std::make_unique<testing::AppProcess>(world_->home(), std::vector<std::string>{}, options.program);
  if (!app_->wait_until_ready(program_start_wait)) return Err("the program did not come up: " + app_->error_output());
  // The pid is found by looking for direct children of this process running this executable.
  // Exactly one must match: a second live world with the same program would make it two and end
  // the start here.
  const auto running = children_running(::getpid(), options.program);
  if (running.size() != 1) return Err(std::string("cannot tell the program's process"));
  pid_ = running.front();
  if (auto prepared = world_->prepare_program(); !prepared) return prepared;
  // The snapshot request reaching the fake is the sign that the main page has opened the mod
  // panel; the program being ready does not show that yet.
  const std::string snapshot_requests = "path=/v1/servers/" + std::string(e2e::server_id) + "/erlc/snapshot";
  if (!e2e::eventually([&] { return !world_->fake().requests(snapshot_requests).empty(); }, 60s)) {
    return Err(std::string("the main page never opened the mod panel"));
  }
  // Recording has to be on before the first capture, because done_count() reads the recorded
  // states.
  if (!app_->record("overlay", std::string(e2e::overlay_state_event))) {
    return Err(std::string("cannot record the overlay's states"));
  }
  return Ok{};
}

// Fetches the whole state, edits it in place and puts it back, so whatever is not touched here
// returns as it was read.
Result<void, std::string> ProgramWorld::shape_the_fake(const ProgramWorldOptions& options) {
  auto state = fake_control(http::Method::Get, "state", nullptr);
  if (!state) return Err(state.error());
  // A reference into the fetched document, as is `roster`: edits through them change the very
  // value that is put back below.
  json::Value& server = (*state)["servers"][0];
  json::Value& roster = server["erlc"]["players"];
  // Ids count up from 100000 and the names follow them: three extra players are Player_100000 to
  // Player_100002. With zero the roster stays as it was.
  for (int i = 0; i < options.extra_players; ++i) {
    roster.push_back(roster_player(100000 + i, "Player_" + std::to_string(100000 + i)));
  }
  // The name matches the type that running_shift() gives its shift.
  server["shiftTypes"] = json::Value::array({{{"name", "General"}}});
  server["punishmentTypes"] = json::Value::array({{{"name", "Warning"}}, {{"name", "Kick"}}, {{"name", "Ban"}}});
  if (options.on_duty) server["shifts"] = json::Value::array({running_shift((*state)["users"][0]["id"].get<std::string>())});
  if (auto put = fake_control(http::Method::Put, "state", &*state); !put) return Err(put.error());
  return Ok{};
}

// Counts the "done" states in the recording, not whether the overlay shows one now. A state
// without a stage does not count, and a recording that cannot be read gives 0.
std::size_t ProgramWorld::done_count() {
  auto states = app_->recorded("overlay", std::string(e2e::overlay_state_event));
  if (!states) return 0;
  return static_cast<std::size_t>(std::count_if(states->begin(), states->end(), [](const auto& state) {
    return state.value("stage", "") == "done";
  }));
}

Result<void, std::string> ProgramWorld::capture() {
  // Taken before the key press, so an earlier result cannot pass for this one: with 2 done states
  // recorded, the wait ends at the third.
  const std::size_t before = done_count();
  const auto& name = world_->name(drawn_player);
  if (auto pressed = world_->press_at(name.x, name.y, capture_key); !pressed) return pressed;
  if (!e2e::eventually([&] { return done_count() > before; }, capture_wait)) {
    return Err(std::string("a capture never showed its result"));
  }
  return Ok{};
}

namespace {

// A window the control connection gives no answer for counts as not visible, so a wait for hiding
// also ends when the window no longer exists.
bool window_visible(testing::ControlClient& control, const char* label) {
  auto window = control.window(label);
  return window && (*window).value("visible", false);
}

bool main_window_visible(testing::ControlClient& control) { return window_visible(control, "main"); }

}  // namespace

Result<void, std::string> ProgramWorld::dismiss_overlay() {
  if (auto pressed = world_->press(close_key); !pressed) return pressed;
  if (!e2e::eventually([&] { return !window_visible(*app_, "overlay"); }, window_wait)) {
    return Err(std::string("the overlay did not close"));
  }
  return Ok{};
}

Result<void, std::string> ProgramWorld::hide_main_window() {
  // The window's own close button: with "close to tray" on, the window hides.
  app_->invoke("plugin:window|close");
  if (!e2e::eventually([&] { return !main_window_visible(*app_); }, window_wait)) {
    return Err(std::string("the main window did not hide"));
  }
  return Ok{};
}

Result<void, std::string> ProgramWorld::show_main_window() {
  // The call's own result is not looked at; the wait below decides whether the window came back.
  app_->invoke("show_main");
  if (!e2e::eventually([&] { return main_window_visible(*app_); }, window_wait)) {
    return Err(std::string("the main window did not show again"));
  }
  // As the world began: the game in front, so the next capture reads its names and not the mod panel.
  if (!world_->activate(world_->game_window())) return Err(std::string("the game window could not be brought to the front"));
  return Ok{};
}

Result<void, std::string> ProgramWorld::send_event(const std::string& event, const json::Value& data) {
  const json::Value body{{"event", event}, {"data", data}};
  auto sent = fake_control(http::Method::Post, "servers/" + std::string(e2e::server_id) + "/events", &body);
  if (!sent) return Err(sent.error());
  return Ok{};
}

Result<void, std::string> ProgramWorld::drop_streams() {
  const json::Value body{{"abrupt", true}};
  auto closed = fake_control(http::Method::Post, "servers/" + std::string(e2e::server_id) + "/streams/close", &body);
  if (!closed) return Err(closed.error());
  return Ok{};
}

// Sends one request to the fake's control path, with a JSON body unless `body` is null. A failed
// connection, a status of 300 or more and a reply that is not strict JSON each become an error
// naming the path; an empty reply is a success holding a null value.
Result<json::Value, std::string> ProgramWorld::fake_control(http::Method method, const std::string& path,
                                                            const json::Value* body) {
  http::Request request;
  request.method = method;
  request.url = std::string(build::api_origin) + "/__control/" + path;
  if (body) {
    request.body = body->dump();
    request.headers.push_back({"content-type", "application/json"});
  }
  auto reply = fake_client_->send(request);
  if (!reply) return Err("the fake's control " + path + ": " + reply.error().message);
  if (reply->status >= 300) return Err("the fake's control " + path + " answered " + std::to_string(reply->status) + ": " + reply->body);
  if (reply->body.empty()) return json::Value();
  auto parsed = json::parse_strict(reply->body);
  if (!parsed) return Err("the fake's control " + path + " gave no JSON");
  return std::move(*parsed);
}

bool parse_arguments(int argc, char** argv, BenchArguments& arguments, const OwnFlag& own) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Each flag takes a value, so a flag in last place fails before its name is even looked at.
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    // Shared flags are matched first, so `own` is not asked about them. A player count that is
    // negative or not a number becomes 0.
    if (flag == "--program") arguments.programs.push_back(value);
    else if (flag == "--env") arguments.environment.push_back(value);
    else if (flag == "--players") arguments.players = std::max(0, std::atoi(value.c_str()));
    else if (!own(flag, value)) return false;
  }
  return true;
}

Result<std::unique_ptr<ProgramWorld>, int> start_world(const char* bench, const std::string& program,
                                                       const BenchArguments& arguments, bool on_duty) {
  bool skip = false;
  ProgramWorldOptions options;
  options.program = program;
  options.extra_players = arguments.players;
  options.program_environment = arguments.environment;
  options.on_duty = on_duty;
  auto world = ProgramWorld::start(options, &skip);
  if (!world) {
    std::fprintf(stderr, "%s: %s: %s\n", bench, program.c_str(), world.error().c_str());
    return Err(skip ? 77 : 1);
  }
  return std::move(*world);
}

int run_each(const std::vector<std::string>& programs, const std::function<int(const std::string&)>& run) {
  int status = 0;
  for (const auto& program : programs) {
    // A failure does not stop the remaining programs. Results of 1, 77 and 0 give 77: a later
    // success does not clear the status, but a later failure replaces it.
    if (const int result = run(program); result != 0) status = result;
  }
  return status;
}

}  // namespace tolvo::bench
