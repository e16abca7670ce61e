// The front-most application under openbox: the test game in a child process, and windows of this test.
#include "platform/x11/frontmost.hpp"

// GoogleTest before Xlib, whose macros (None, Bool, Status) clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/json/parse.hpp"
#include "platform/x11/processes.hpp"
#include "tests/x11/support/child_process.hpp"
#include "tests/x11/support/private_display.hpp"
#include "tests/x11/support/wait.hpp"

namespace tolvo::x11 {
namespace {

using xtest::ChildProcess;
using xtest::PrivateDisplay;
using xtest::wait_until;

// Folds an error into an empty result, so a polling test treats a failed query like no active
// application yet and simply tries again. describe keeps the two apart.
std::optional<FrontmostApp> frontmost(Connection& connection) {
  auto app = frontmost_app(connection);
  return app.ok() ? *app : std::nullopt;
}

// A managed window of this process, as any application would make it.
Window open_window(Display* display, int x, int y, unsigned width, unsigned height, bool with_pid = true) {
  // Border width 0 keeps the requested size equal to the window's whole outer size.
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
  XSizeHints hints{};
  // USPosition and USSize mark the geometry as the user's choice, which asks the window manager to
  // keep it instead of placing the window itself.
  hints.flags = USPosition | USSize;
  XTextProperty title;
  char* text = const_cast<char*>("test window");
  XStringListToTextProperty(&text, 1, &title);
  XSetWMProperties(display, window, &title, &title, nullptr, 0, &hints, nullptr, nullptr);
  // XStringListToTextProperty allocated the value. The properties were already written from it, so
  // it can be freed here.
  XFree(title.value);
  if (with_pid) {
    // Xlib reads format 32 data as an array of long, even where long has 64 bits. A 32-bit pid_t
    // passed directly would make it read past the variable.
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  }
  XMapRaised(display, window);
  // Waits until the server has handled the requests. The window manager may still take over the
  // window later, hence the polling in the tests.
  XSync(display, False);
  return window;
}

// Asks the window manager to activate and raise `window`, as a pager would. A window manager ignores the
// request for a window it has not taken over yet, so callers repeat it while they wait.
void activate(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: always honoured
  event.xclient.data.l[1] = CurrentTime;
  // Sent to the root window with the substructure masks, because the window manager listens there.
  // Sending it to the window itself would not reach the manager.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
}

// For failure messages.
std::string describe(Connection& connection) {
  auto app = frontmost_app(connection);
  if (!app.ok()) return "error: " + app.error();
  if (!*app) return "no active window";
  std::string text = "pid " + ((*app)->pid ? std::to_string(*(*app)->pid) : std::string("none")) + ", windows";
  for (const AppWindow& w : (*app)->windows) text += " " + std::to_string(w.window);
  return text;
}

// Keeps the order of app.windows, so comparing the result with a list also checks the stacking
// order.
std::vector<std::uint32_t> window_ids(const FrontmostApp& app) {
  std::vector<std::uint32_t> ids;
  for (const AppWindow& w : app.windows) ids.push_back(w.window);
  return ids;
}

// Gives each test its own server with openbox running and a connection for queries. The assertions
// in SetUp are fatal, so a test body never runs without a connection.
class FrontmostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server_.name().empty()) << server_.error();
    auto opened = Connection::open(server_.name().c_str());
    ASSERT_TRUE(opened.ok()) << opened.error();
    connection_.emplace(std::move(*opened));
  }

  // Declared before the connection so that it is destroyed after it: the connection closes while
  // its server still runs.
  PrivateDisplay server_{{.window_manager = true}};
  std::optional<Connection> connection_;
};

TEST_F(FrontmostTest, FindsTheGameOfAChildProcess) {
  // DISPLAY is overridden for the child only, so the game opens on the private server while this
  // process keeps its own environment.
  ChildProcess game({TOLVO_TEST_GAME, "--geometry", "320x240+150+120", "--name", "someone@100,60"},
                    {"DISPLAY=" + server_.name()});
  ASSERT_TRUE(game.started());
  // The game prints one line of JSON with its window's id and position, which the checks below use
  // as the expected values.
  auto line = game.read_line(std::chrono::seconds(30));
  ASSERT_TRUE(line.has_value()) << "the game printed nothing";
  auto placement = json::parse_strict(*line);
  ASSERT_TRUE(placement.ok()) << *line;
  const json::Value& window = (*placement)["window"];

  // The printed line does not mean that openbox has focused the window yet, so the test polls
  // until the active application has the child's pid.
  ASSERT_TRUE(wait_until([&] {
    auto app = frontmost(*connection_);
    return app && app->pid == game.pid();
  })) << "the game never became the active application";
  auto app = frontmost(*connection_);
  ASSERT_TRUE(app.has_value());
  // "roblox-test-game" has 16 characters, so the process name loses its final "e". The
  // executable's path below still carries the full name.
  EXPECT_EQ(app->process_name, "roblox-test-gam");  // the kernel keeps 15 bytes
  EXPECT_EQ(std::filesystem::path(app->executable).filename(), "roblox-test-game");
  EXPECT_EQ(app->wm_class, "RobloxTestGame");
  EXPECT_EQ(app->wm_instance, "roblox-test-game");
  ASSERT_EQ(app->windows.size(), 1u);
  EXPECT_EQ(app->windows[0].window, window["id"].get<std::uint32_t>());
  // The position comes from the game's own report, not from the requested 150,120, since a window
  // manager may shift a window when it adds a frame. The size must stay as requested.
  EXPECT_EQ(app->windows[0].frame, (Rect{window["x"].get<std::int32_t>(), window["y"].get<std::int32_t>(), 320, 240}));
  EXPECT_EQ(app->windows[0].title, "Roblox test game");
}

TEST_F(FrontmostTest, ListsTheApplicationsWindowsFrontToBack) {
  Display* display = connection_->display();
  // Puts a window of another application on the same screen. The exact list comparisons below fail
  // if it is counted among this process's windows.
  ChildProcess game({TOLVO_TEST_GAME, "--geometry", "200x200+600+100"}, {"DISPLAY=" + server_.name()});
  ASSERT_TRUE(game.read_line(std::chrono::seconds(30)).has_value());

  Window back = open_window(display, 50, 50, 300, 200);
  Window front = open_window(display, 100, 100, 300, 200);
  // Each poll repeats the activation, as the request is lost while openbox does not manage the
  // window yet. X ids fit in 32 bits, so narrowing Window loses nothing.
  ASSERT_TRUE(wait_until([&] {
    activate(display, front);
    auto app = frontmost(*connection_);
    return app && app->pid == getpid() && window_ids(*app) == std::vector<std::uint32_t>{static_cast<std::uint32_t>(front),
                                                                                        static_cast<std::uint32_t>(back)};
  })) << "expected this process's two windows, the newer one first";

  // Activating the older window must turn the list from front, back into back, front. This rules
  // out an order that merely follows creation.
  EXPECT_TRUE(wait_until([&] {
    activate(display, back);
    auto app = frontmost(*connection_);
    return app && window_ids(*app) == std::vector<std::uint32_t>{static_cast<std::uint32_t>(back),
                                                                 static_cast<std::uint32_t>(front)};
  })) << "raising the other window changes the order";

  // A hidden window is not on screen.
  XUnmapWindow(display, front);
  XSync(display, False);
  // No activation here: back was activated last, so it stays this process's active window and must
  // be the only one listed.
  EXPECT_TRUE(wait_until([&] {
    auto app = frontmost(*connection_);
    return app && window_ids(*app) == std::vector<std::uint32_t>{static_cast<std::uint32_t>(back)};
  }));
}

TEST_F(FrontmostTest, AWindowWithoutPidIsItsOwnApplication) {
  Display* display = connection_->display();
  // A window of this process: without a pid the active window cannot be tied to it.
  open_window(display, 400, 300, 120, 80, /*with_pid=*/true);
  Window anonymous = open_window(display, 20, 20, 150, 90, /*with_pid=*/false);
  // The text after the assertion is built only when the wait fails, so describe shows the state at
  // the time-out.
  ASSERT_TRUE(wait_until([&] {
    activate(display, anonymous);
    auto app = frontmost(*connection_);
    return app && !app->windows.empty() && app->windows[0].window == anonymous;
  })) << describe(*connection_) << "; expected " << anonymous;
  auto app = frontmost(*connection_);
  ASSERT_TRUE(app.has_value());
  // No pid means no process to look up, so the name is empty too, and the list holds the active
  // window alone, without the other window of this process.
  EXPECT_FALSE(app->pid.has_value());
  EXPECT_TRUE(app->process_name.empty());
  EXPECT_EQ(window_ids(*app), std::vector<std::uint32_t>{static_cast<std::uint32_t>(anonymous)});
}

// A bare server has nobody to maintain _NET_ACTIVE_WINDOW. That must be an error naming the
// property, which differs from a window manager reporting no active window.
TEST(Frontmost, WithoutAWindowManagerIsAnError) {
  PrivateDisplay server({});
  ASSERT_FALSE(server.name().empty()) << server.error();
  auto connection = Connection::open(server.name().c_str());
  ASSERT_TRUE(connection.ok());
  auto app = frontmost_app(*connection);
  ASSERT_FALSE(app.ok());
  EXPECT_NE(app.error().find("_NET_ACTIVE_WINDOW"), std::string::npos) << app.error();
}

// Looks for this very process, the one entry the test can be sure of, and requires the list to
// ascend by pid.
TEST(Processes, ListsThisProcessAndSkipsTheGone) {
  auto processes = list_processes();
  auto self = std::find_if(processes.begin(), processes.end(),
                           [](const ProcessInfo& p) { return p.pid == getpid(); });
  ASSERT_NE(self, processes.end());
  EXPECT_EQ(self->executable, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_FALSE(self->name.empty());
  EXPECT_TRUE(std::is_sorted(processes.begin(), processes.end(),
                             [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; }));

  // 0 and -1 are no process ids, and 0x7ffffff0 (2147483632) lies far above Linux's highest
  // possible pid, 4194304, so none of them can belong to a running process.
  for (std::int32_t pid : {0, -1, 0x7ffffff0}) EXPECT_FALSE(read_process(pid).has_value()) << pid;
}

}  // namespace
}  // namespace tolvo::x11
