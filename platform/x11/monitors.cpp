/*
 * Lists the active monitors through RandR, or describes the whole X screen as a single monitor
 * when RandR is older than 1.5, absent or reports none. One error trap spans the entire call, so a
 * protocol error while fetching the list becomes an error text.
 */
#include "platform/x11/monitors.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/error_trap.hpp"

namespace tolvo::x11 {
namespace {

std::string atom_name(Display* display, Atom atom) {
  // Xlib allocates the name, so it is copied and then released with XFree.
  char* raw = XGetAtomName(display, atom);
  if (raw == nullptr) return {};
  std::string name = raw;
  XFree(raw);
  return name;
}

Monitor whole_screen(Display* display) {
  Monitor monitor;
  // Ids are atoms here too, as for real monitors; False creates the atom if it does not exist yet.
  monitor.id = static_cast<std::uint32_t>(XInternAtom(display, "screen", False));
  monitor.name = "screen";
  monitor.bounds = {0, 0, static_cast<std::uint32_t>(DisplayWidth(display, DefaultScreen(display))),
                    static_cast<std::uint32_t>(DisplayHeight(display, DefaultScreen(display)))};
  monitor.primary = true;
  return monitor;
}

}  // namespace

Result<std::vector<Monitor>, std::string> list_monitors(Connection& connection) {
  Display* display = connection.display();
  ErrorTrap trap(display);
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // Monitors came with RandR 1.5.
  bool has_monitors = XRRQueryExtension(display, &event_base, &error_base) &&
                      XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
  if (!has_monitors) {
    std::vector<Monitor> one{whole_screen(display)};
    if (auto checked = trap.check(); !checked) return Err("cannot read the screen size: " + checked.error());
    return one;
  }

  int count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* infos = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  // The list is freed on this path as well, since the early return skips the release further down.
  if (auto checked = trap.check(); !checked) {
    if (infos != nullptr) XRRFreeMonitors(infos);
    return Err("cannot list the monitors: " + checked.error());
  }
  std::vector<Monitor> monitors;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& info = infos[i];
    Monitor monitor;
    monitor.id = static_cast<std::uint32_t>(info.name);
    monitor.name = atom_name(display, info.name);
    // RandR gives signed sizes; a negative one becomes 0, because the cast would turn -1 into
    // 4294967295.
    monitor.bounds = {info.x, info.y, static_cast<std::uint32_t>(info.width < 0 ? 0 : info.width),
                      static_cast<std::uint32_t>(info.height < 0 ? 0 : info.height)};
    monitor.primary = info.primary != 0;
    monitors.push_back(std::move(monitor));
  }
  if (infos != nullptr) XRRFreeMonitors(infos);
  // A server that reports no monitor still has its screen.
  if (monitors.empty()) monitors.push_back(whole_screen(display));
  return monitors;
}

}  // namespace tolvo::x11
