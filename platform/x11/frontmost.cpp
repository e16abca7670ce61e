/*
 * Finds the application behind the active window and collects its visible windows. The active
 * window, read from a root property, gives the pid and class; the pid gives the process and then
 * picks the application's other windows out of the client list. Other programs own these windows
 * and may destroy them between two requests, so a window whose geometry cannot be read is left out
 * and the call still succeeds.
 */
#include "platform/x11/frontmost.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>

#include "platform/x11/error_trap.hpp"
#include "platform/x11/processes.hpp"
#include "platform/x11/window_properties.hpp"

namespace tolvo::x11 {
namespace {

bool is_desktop_element(Display* display, Window window) {
  auto types = read_values(display, window, "_NET_WM_WINDOW_TYPE");
  if (!types) return false;
  Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  return std::any_of(types->begin(), types->end(), [&](unsigned long type) { return type == desktop || type == dock; });
}

// A pid is only meaningful for a client on this machine.
std::optional<std::int32_t> local_pid(Display* display, Window window) {
  auto pids = read_values(display, window, "_NET_WM_PID");
  // Zero and values above 0x7fffffff are refused, so the cast at the end gives a positive pid.
  if (!pids || pids->empty() || (*pids)[0] == 0 || (*pids)[0] > 0x7fffffff) return std::nullopt;
  // A window that names no machine is taken as local.
  if (auto machine = read_text(display, window, "WM_CLIENT_MACHINE")) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || *machine != host) return std::nullopt;
  }
  return static_cast<std::int32_t>((*pids)[0]);
}

// The window's area in root coordinates while it is viewable; none when hidden or gone.
std::optional<Rect> viewable_frame(Display* display, Window window) {
  ErrorTrap trap(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || !trap.check().ok()) return std::nullopt;
  if (attributes.map_state != IsViewable) return std::nullopt;
  int root_x = 0;
  int root_y = 0;
  Window child = None;
  // The attributes' own x and y are relative to the parent, which is often the window manager's
  // frame, so the window's origin is translated to the root. A borderless client at (4, 28) in a
  // frame at (100, 50) gives (104, 78).
  if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &root_x, &root_y, &child) ||
      !trap.check().ok()) {
    return std::nullopt;
  }
  return Rect{root_x, root_y, static_cast<std::uint32_t>(attributes.width),
              static_cast<std::uint32_t>(attributes.height)};
}

std::string title_of(Display* display, Window window) {
  if (auto title = read_text(display, window, "_NET_WM_NAME")) return *title;
  return read_text(display, window, "WM_NAME").value_or("");
}

// Client windows from top to bottom of the stack.
std::vector<Window> clients_front_to_back(Display* display, Window root) {
  auto stacking = read_values(display, root, "_NET_CLIENT_LIST_STACKING");
  // This list is in mapping order, not stacking order, so with it the reversal below gives the
  // newest window first.
  if (!stacking) stacking = read_values(display, root, "_NET_CLIENT_LIST");
  std::vector<Window> windows;
  if (stacking) windows.assign(stacking->rbegin(), stacking->rend());
  return windows;
}

}  // namespace

Result<std::optional<FrontmostApp>, std::string> frontmost_app(Connection& connection) {
  Display* display = connection.display();
  Window root = DefaultRootWindow(display);
  auto active_values = read_values(display, root, "_NET_ACTIVE_WINDOW");
  // A missing property is an error, while an empty one or None means that no window is active.
  if (!active_values) {
    return Err(std::string("the window manager does not tell which window is active (_NET_ACTIVE_WINDOW)"));
  }
  if (active_values->empty() || (*active_values)[0] == None) return std::optional<FrontmostApp>{};
  const Window active = (*active_values)[0];

  FrontmostApp app;
  app.pid = local_pid(display, active);
  if (auto window_class = read_class(display, active)) {
    app.wm_instance = window_class->instance;
    app.wm_class = window_class->class_name;
  }
  if (app.pid) {
    if (auto process = read_process(*app.pid)) {
      app.process_name = process->name;
      app.executable = process->executable;
    }
  }

  // Without a pid only the active window matches; two windows with unknown pids must not count as
  // one application.
  auto belongs = [&](Window window) {
    if (window == active) return true;
    return app.pid.has_value() && local_pid(display, window) == app.pid;
  };
  std::vector<Window> candidates = clients_front_to_back(display, root);
  // The active window may be missing from the client list; it is then tried first.
  if (std::find(candidates.begin(), candidates.end(), active) == candidates.end()) {
    candidates.insert(candidates.begin(), active);
  }
  for (Window window : candidates) {
    // This also drops the active window when it is a desktop or dock, so `windows` can end up
    // empty.
    if (!belongs(window) || is_desktop_element(display, window)) continue;
    if (auto frame = viewable_frame(display, window)) {
      app.windows.push_back(AppWindow{static_cast<std::uint32_t>(window), *frame, title_of(display, window)});
    }
  }
  return std::optional<FrontmostApp>(std::move(app));
}

}  // namespace tolvo::x11
