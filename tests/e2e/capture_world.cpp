/*
 * Builds the private surroundings of one capture test and drives them from outside the program.
 * The start runs in a fixed order: fake service, X server, session bus with keyring, home
 * directory, game, and then the program, whose environment points it at all of these. Signing in
 * follows through the control channel, and the fake's list of requests shows whether the program
 * really began to watch the roster. Key presses, window activation and grab checks each open their
 * own X connection, so they act as separate clients. Names and the game window's id come from the
 * report the game prints, and change whenever the game is opened again.
 */
#include "tests/e2e/capture_world.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <thread>

#include "build_config.hpp"
#include "platform/hotkeys/accelerator.hpp"
#include "platform/json/parse.hpp"
#include "platform/x11/key_grabber.hpp"
#include "platform/x11/window_properties.hpp"
#include "src/system/game_process.hpp"
#include "tests/x11/support/xtest_input.hpp"

namespace tolvo::e2e {
namespace {

using namespace std::chrono_literals;

// The fake's session and the token stored in the program both use this value; if they differed,
// the sign-in would not match a session the fake knows.
constexpr std::string_view session_token = "e2e-session-token";
// Used in three places that have to agree: the roster, the Roblox accounts and the account linked
// to the staff user.
constexpr std::int64_t own_roblox_id = 900;
constexpr auto game_start_wait = 30s;
constexpr auto app_start_wait = std::chrono::seconds(120);

json::Value roster_player(const PlayerOnScreen& player) {
  return {{"id", player.roblox_id}, {"username", player.name}, {"team", "Police"},     {"callsign", nullptr},
          {"permission", "Normal"}, {"staff", false}};
}

// The display name differs from the name ("Builderman Display"), so a mix-up of the two shows in a
// comparison.
json::Value roblox_account(std::int64_t id, const std::string& name) {
  return {{"id", id},          {"name", name},          {"displayName", name + " Display"}, {"hasVerifiedBadge", false},
          {"created", "2019-05-01T10:00:00.000Z"}, {"isBanned", false}};
}

// The staff member's session at the service, the one the program is signed in with.
json::Value staff_session() { return {{"token", session_token}, {"userId", "1"}, {"expiresAt", 4000000000}}; }

// Turns the options into the fake's whole state. For Builderman (501) and Stranger_42 (0) the
// roster and the accounts hold StaffMember (900) and Builderman, and Stranger_42 is left out of
// both.
json::Value fake_world(const WorldOptions& options) {
  // Capture needs the staff member's own account in the server.
  json::Value roster = json::Value::array({roster_player({"StaffMember", own_roblox_id})});
  json::Value accounts = json::Value::array({roblox_account(own_roblox_id, "StaffMember")});
  for (const auto& player : options.players) {
    if (player.roblox_id == 0) continue;
    roster.push_back(roster_player(player));
    accounts.push_back(roblox_account(player.roblox_id, player.name));
  }
  // The staff entry "1" is the id of the user and of the session below, which makes the signed-in
  // user an admin of this server. The server's id is the one ask_for_the_roster() watches.
  json::Value server{{"id", server_id},   {"name", "Main"},       {"staff", {{"1", "admin"}}},
                     {"erlc", {{"players", roster}}},              {"erlcError", nullptr},
                     {"punishments", json::Value::array()},        {"shifts", json::Value::array()},
                     {"members", json::Value::array()},            {"playtime", json::Value::object()},
                     {"discord", json::Value::object()},           {"map", nullptr},
                     {"activeSession", nullptr}};
  return {{"users", json::Value::array({{{"id", "1"},
                                         {"username", "staff"},
                                         {"displayName", "Staff"},
                                         {"avatar", nullptr},
                                         {"roblox", {{"id", std::to_string(own_roblox_id)}}}}})},
          {"sessions", json::Value::array({staff_session()})},
          {"servers", json::Value::array({server})},
          {"roblox", {{"users", accounts}}}};
}

// The game's process name in one world: it begins like the game's, and the comm file keeps it whole (at most
// 15 characters).
std::string world_game_name() {
  // "roblox-" has 7 characters and the zero-padded number 8, for example roblox-0000002a: 15 in
  // all, and the buffer's 16th holds the end mark. The random part keeps the game of another world
  // running at the same time from being taken for this one.
  std::random_device random;
  char name[16];
  std::snprintf(name, sizeof name, "roblox-%08x", static_cast<unsigned>(random()));
  return name;
}

// Names spread over the game window, far enough apart that one capture region holds only one of them.
std::vector<std::string> game_arguments(const std::string& program, const WorldOptions& options) {
  // Centres the window on the 1920x1080 screen: (1920 - 1600) / 2 = 160 and (1080 - 900) / 2 = 90.
  std::vector<std::string> arguments{program, "--geometry", "1600x900+160+90", "--font-size", "20"};
  const int columns[] = {350, 1150};
  for (std::size_t i = 0; i < options.players.size(); ++i) {
    // Two names to a row, rows 300 apart: index 0 gives 350,220, index 1 gives 1150,220 and index
    // 2 gives 350,520. Index 6 would give y = 1120, below the screen, so there is room for six
    // names.
    const int x = columns[i % 2];
    const int y = 220 + static_cast<int>(i / 2) * 300;
    arguments.push_back("--name");
    arguments.push_back(options.players[i].name + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  return arguments;
}

// Folds two kinds of failure into one error that starts with the command's name: no answer at all,
// and an answer whose "ok" is false or absent. On success just the "value" part is handed on.
Result<json::Value, std::string> invoke_ok(testing::ControlClient& app, const std::string& command, json::Value args) {
  auto answer = app.invoke(command, std::move(args));
  if (!answer) return Err(command + ": the control channel did not answer");
  if (!answer->value("ok", false)) return Err(command + ": " + answer->dump());
  return (*answer)["value"];
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Gives 0 when the property is absent or does not hold exactly one value; no real window has the
// id 0.
unsigned long active_window(Display* display) {
  const auto active = x11::read_values(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
  return active && active->size() == 1 ? (*active)[0] : 0;
}

}  // namespace

OtherWindow::OtherWindow(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return;
  display_ = display;
  const int screen = DefaultScreen(display);
  // Spans 1200 to 1700 across and 600 to 900 down, which is inside the game window's rectangle but
  // away from the first row of names.
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 1200, 600, 500, 300, 0,
                                WhitePixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window_, "Another application");
  // Xlib takes the data of a format 32 property as an array of long, even where long has 64 bits,
  // so the pid is widened first. It leads to the test process, whose name is not the game's.
  long pid = ::getpid();
  XChangeProperty(display, window_, atom(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XMapRaised(display, window_);
  // Waits until the server has handled the requests, because activate() names this window from
  // another connection.
  XSync(display, False);
}

OtherWindow::~OtherWindow() {
  if (display_ == nullptr) return;
  auto* display = static_cast<Display*>(display_);
  XDestroyWindow(display, window_);
  XCloseDisplay(display);
}

Result<std::unique_ptr<CaptureWorld>, std::string> CaptureWorld::start(const WorldOptions& options, bool* skip) {
  // The constructor is private, so make_unique cannot be used. When bring_up() fails, the
  // half-built world is destroyed on return and takes down the parts that had come up.
  std::unique_ptr<CaptureWorld> world(new CaptureWorld());
  if (auto up = world->bring_up(options, skip); !up) return Err(std::move(up).error());
  return world;
}

CaptureWorld::~CaptureWorld() {
  // Users go before what they use: the program and the game before the home directory, which holds
  // the game's link, and the bus and the X server last. The fake service is shared and not owned,
  // so it stays.
  app_.reset();
  outside_control_.reset();
  game_.reset();
  home_.reset();
  bus_.reset();
  display_.reset();
}

Result<void, std::string> CaptureWorld::bring_up(const WorldOptions& options, bool* skip) {
  *skip = false;
  // Kept for later: open_game() needs the players again and ask_for_the_roster() the capture
  // settings.
  options_ = options;
  // Missing programs and a missing fake service set `skip`; a failure further down leaves it false
  // and so counts as a failed test.
  if (auto missing = testing::missing_program({"Xvfb", "openbox", "xclip", "import", "dbus-daemon",
                                               "gnome-keyring-daemon", "node"})) {
    *skip = true;
    return Err("needs " + *missing);
  }
  std::string why_not;
  fake_ = testing::FakeService::shared(&why_not);
  if (fake_ == nullptr) {
    *skip = true;
    return Err(why_not);
  }
  // The fake is shared between worlds, so what an earlier one left is cleared before this world's
  // state goes in; the waits on its requests depend on that.
  fake_->reset();
  fake_->put_state(fake_world(options));

  display_ = std::make_unique<xtest::PrivateDisplay>(xtest::PrivateDisplay::Options{true, 1920, 1080, 24});
  // The display's constructor returns no result; an empty name is the sign that the server did not
  // start.
  if (display_->name().empty()) return Err("no private X server: " + display_->error());

  auto bus = testing::PrivateSessionBus::start();
  if (!bus) return Err("no private session bus: " + bus.error());
  bus_ = std::move(*bus);
  // The keyring has to run before the program does, since prepare_program() has it store the
  // session token.
  if (auto keyring = bus_->start_keyring(); !keyring) return Err("no keyring: " + keyring.error());

  home_ = std::make_unique<testing::AppHome>(display());
  // The game runs under a name of this world's own, the only one its program counts as the game.
  game_name_ = world_game_name();
  std::error_code linked;
  // A process started through a link takes the link's name as its process name, so the one test
  // game binary can run under a different name in each world.
  std::filesystem::create_symlink(TOLVO_TEST_GAME, home_->bin_dir() / game_name_, linked);
  if (linked) return Err("the test game's link could not be made: " + linked.message());
  if (auto opened = open_game(); !opened) return opened;

  // The environment is completed before the program is started from this home. The caller's own
  // entries are added last.
  home_->add_environment(std::string(system::test_game_process_variable) + "=" + game_name_);
  home_->add_environment("TOLVO_TEST_HTTP_PORT=" + std::to_string(fake_->port()));
  home_->add_environment("TOLVO_TEST_HTTP_CA=" + fake_->ca_path());
  home_->add_environment("DBUS_SESSION_BUS_ADDRESS=" + bus_->address());
  for (const std::string& entry : options.program_environment) home_->add_environment(entry);
  if (!options.start_program) {
    // Whoever starts the program does so after this returns, so prepare_program() is left to the
    // caller; until then the client just knows the socket's path.
    outside_control_ = std::make_unique<testing::ControlClient>(home_->control_socket());
    return Ok{};
  }
  app_ = std::make_unique<testing::AppProcess>(*home_);
  if (!app_->wait_until_ready(app_start_wait)) return Err(std::string("the program did not come up"));
  return prepare_program();
}

Result<void, std::string> CaptureWorld::open_game() {
  // A game still running is ended first, so there are not two processes of this name. The new one
  // keeps the name, and the program goes on recognising it.
  game_.reset();
  names_.clear();
  game_ = std::make_unique<xtest::ChildProcess>(game_arguments((home_->bin_dir() / game_name_).string(), options_),
                                                std::vector<std::string>{"DISPLAY=" + display()});
  // The game's first output line is a JSON report of its window and names; waiting for it also
  // means waiting until the game is up.
  auto line = game_->read_line(std::chrono::duration_cast<std::chrono::milliseconds>(game_start_wait));
  if (!line) return Err(std::string("the test game did not report its window"));
  auto report = json::parse_strict(*line);
  if (!report) return Err("the test game's report does not parse: " + *line);
  game_window_ = (*report)["window"]["id"].get<unsigned long>();
  // Presses use these reported centres and not the positions passed as arguments, which need not
  // be root-window pixels.
  for (const auto& drawn : (*report)["names"]) {
    names_.push_back({drawn["name"].get<std::string>(), drawn["x"].get<int>(), drawn["y"].get<int>()});
  }
  return Ok{};
}

void CaptureWorld::close_game() {
  game_.reset();  // ends the game and waits for it, so no process of its name is left
  game_window_ = 0;
}

namespace {

// Gives "path=/v1/servers/100/erlc/players" for the test server.
std::string roster_request_filter() { return "path=/v1/servers/" + std::string(server_id) + "/erlc/players"; }

// The main page asks for an update in the same mount as it tells the back end which server to watch (none, as
// nobody picked one on it); once the fake has seen that check, the page's own watch can no longer undo ours.
constexpr const char* page_mounted_request_filter = "path=/releases/latest.json";

}  // namespace

Result<void, std::string> CaptureWorld::prepare_program() {
  // A sign-out in the main page ends the session at the service as well, so signing in again starts it anew
  // (a second copy of a live session changes nothing).
  fake_->add_session(staff_session());
  // The main page also stores the session and picks the watched server as it signs in or out; on a loaded
  // machine its change can land between these steps and the watcher's first request, so they are taken again.
  if (!eventually([&] { return !fake_->requests(page_mounted_request_filter).empty(); }, std::chrono::seconds(60))) {
    return Err(std::string("the main page never checked for an update, so it may not have mounted"));
  }
  constexpr int attempts = 3;
  // Just a round in which no roster request came is repeated; a command that fails ends the loop
  // at once. Three rounds of up to 15 seconds make 45 seconds of waiting at most, besides the
  // commands themselves.
  for (int attempt = 1;; ++attempt) {
    auto asked = ask_for_the_roster();
    if (!asked) return Err(asked.error());
    if (*asked) break;
    if (attempt == attempts) return Err("the program never asked for the roster (" + roster_diagnosis() + ")");
  }
  // Comes after the sign-in steps, so a capture can follow directly with the game in front.
  if (!activate(game_window_)) return Err(std::string("the game window could not be brought to the front"));
  return Ok{};
}

// The token and the settings go in before the watch, so the watcher starts with a session and with
// capture enabled.
Result<bool, std::string> CaptureWorld::ask_for_the_roster() {
  testing::ControlClient& app = control();
  if (auto stored = invoke_ok(app, "store_session_token", {{"token", session_token}}); !stored) {
    return Err(stored.error());
  }
  auto snapshot = invoke_ok(app, "snapshot", json::Value::object());
  if (!snapshot) return Err(snapshot.error());
  // The whole settings object is read, five behaviour values are changed and all of it is sent
  // back, so the other settings keep their values.
  json::Value settings = (*snapshot)["settings"];
  settings["behaviour"]["verifyWithRoblox"] = options_.lookups;
  settings["behaviour"]["copyOnDetect"] = true;
  settings["behaviour"]["dismissAfterMs"] = options_.dismiss_after_ms;
  settings["behaviour"]["captureEnabled"] = true;
  settings["behaviour"]["onlyOverRoblox"] = options_.only_over_roblox;
  if (auto updated = invoke_ok(app, "update_settings", {{"settings", settings}}); !updated) {
    return Err(updated.error());
  }
  if (auto watched = invoke_ok(app, "watch_roster", {{"api", build::api_origin}, {"guildId", server_id}}); !watched) {
    return Err(watched.error());
  }
  // Looks at the requests gathered so far, so one that an earlier round caused but that came late
  // counts too.
  return eventually([&] { return !fake_->requests(roster_request_filter()).empty(); }, std::chrono::seconds(15));
}

// What the program holds that decides whether it asks: for the message when it never does.
std::string CaptureWorld::roster_diagnosis() {
  // A query that fails adds its error to the text and does not stop the rest, so the message tells
  // as much as can be learned. The token's value stays out of it.
  testing::ControlClient& app = control();
  std::string held;
  auto token = invoke_ok(app, "session_token", json::Value::object());
  held += !token ? token.error() : token->is_string() ? "a session token is stored" : "no session token is stored";
  auto snapshot = invoke_ok(app, "snapshot", json::Value::object());
  held += !snapshot ? "; " + snapshot.error()
                    : "; captureEnabled " + (*snapshot)["settings"]["behaviour"].value("captureEnabled", json::Value()).dump();
  const json::Value asked = fake_->requests();
  held += "; " + std::to_string(asked.size()) + " requests to the service, the last:";
  // The check on the size keeps the unsigned subtraction from wrapping below zero: 5 requests list
  // the indexes 2 to 4, and 2 requests list both.
  for (std::size_t i = asked.size() > 3 ? asked.size() - 3 : 0; i < asked.size(); ++i) {
    held += " " + asked[i].value("path", std::string("?"));
  }
  return held;
}

// The reference points into names_ and ends with the next open_game(). For an unknown text it is a
// shared empty entry, which callers tell by its empty name.
const DrawnName& CaptureWorld::name(const std::string& text) const {
  for (const auto& drawn : names_) {
    if (drawn.name == text) return drawn;
  }
  static const DrawnName none;
  return none;
}

bool CaptureWorld::activate(unsigned long window) {
  Display* display = XOpenDisplay(display_->name().c_str());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: window managers honour it without focus-stealing checks
  event.xclient.data.l[1] = CurrentTime;
  // A request to the window manager goes to the root window with these two masks; the manager
  // listens there, not on the window itself.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  // Sending the event does not tell whether the manager followed it, so the root window's property
  // is polled for up to 10 seconds.
  const bool active = eventually([&] { return active_window(display) == window; }, 10s);
  XCloseDisplay(display);
  return active;
}

Result<void, std::string> CaptureWorld::press_at(int x, int y, const std::string& accelerator) {
  auto input = xtest::InputDriver::open(display_->name().c_str());
  if (!input) return Err(std::move(input).error());
  // The pointer moves before the key goes down, because the capture reads the name under the
  // pointer at the moment of the press.
  if (auto moved = input->move_pointer(x, y); !moved) return moved;
  auto key = hotkeys::parse_accelerator(accelerator);
  if (!key) return Err(std::move(key).error());
  return input->press_accelerator(*key);
}

// Leaves the pointer where it is, for keys such as the close key that do not depend on it.
Result<void, std::string> CaptureWorld::press(const std::string& accelerator) {
  auto input = xtest::InputDriver::open(display_->name().c_str());
  if (!input) return Err(std::move(input).error());
  auto key = hotkeys::parse_accelerator(accelerator);
  if (!key) return Err(std::move(key).error());
  return input->press_accelerator(*key);
}

bool CaptureWorld::grabbable(const std::string& accelerator) {
  auto key = hotkeys::parse_accelerator(accelerator);
  // X grants a key combination to one client at a time, so a failed grab from this extra
  // connection means someone holds it. An unreadable accelerator or a grabber that does not start
  // gives false as well.
  auto grabber = x11::KeyGrabber::start(display_->name().c_str());
  if (!key || !grabber) return false;
  return (*grabber)->grab(*key, [](x11::KeyState) {}).ok();
}

std::optional<std::string> CaptureWorld::clipboard() {
  // Reading a selection means waiting for its owner to answer, so `timeout` ends xclip after 10
  // seconds if the owner hangs.
  return testing::run_text("DISPLAY=" + display() + " timeout 10 xclip -o -selection clipboard 2>/dev/null");
}

bool CaptureWorld::screenshot(const std::string& path) {
  return testing::run_text("DISPLAY=" + display() + " import -window root '" + path + "'").has_value();
}

}  // namespace tolvo::e2e
