// A stand-in for the game client in end-to-end tests: a window of the given size and place that draws
// the given names the way the game draws name tags. Once it is on screen it prints one JSON line:
//   {"pid":..,"window":{"id":..,"x":..,"y":..,"width":..,"height":..},"names":[{"name":..,"x":..,"y":..}]}
// with every position in root-window pixels (names by their centre). It runs until SIGTERM, SIGINT or
// the window is closed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/json/writer.hpp"
#include "tests/e2e/game/game_options.hpp"
#include "tests/e2e/game/scene.hpp"

namespace {

using tolvo::game::GameOptions;

constexpr const char* program_name = "roblox-test-game";

// Creates the window without mapping it, so that its hints, pid and protocols are in place before
// main maps it and a window manager first reads them.
Window create_window(Display* display, const GameOptions& options) {
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), options.x, options.y,
                                      static_cast<unsigned>(options.width), static_cast<unsigned>(options.height), 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  XSizeHints* size = XAllocSizeHints();
  // USPosition and USSize mark the place and size as the user's own wish, which window managers
  // tend to honour over a program's. Equal minimum and maximum sizes ask for a fixed size, so the
  // picture that main draws once keeps fitting.
  size->flags = USPosition | USSize | PMinSize | PMaxSize;
  size->x = options.x;
  size->y = options.y;
  size->width = size->min_width = size->max_width = options.width;
  size->height = size->min_height = size->max_height = options.height;
  XClassHint* class_hint = XAllocClassHint();
  class_hint->res_name = const_cast<char*>(program_name);
  class_hint->res_class = const_cast<char*>("RobloxTestGame");
  XTextProperty title;
  char* title_text = const_cast<char*>("Roblox test game");
  XStringListToTextProperty(&title_text, 1, &title);
  // Also sets WM_CLIENT_MACHINE, which tells readers of the pid that it is a local one.
  XSetWMProperties(display, window, &title, &title, nullptr, 0, size, nullptr, class_hint);
  XFree(title.value);
  XFree(size);
  XFree(class_hint);

  // Xlib takes property data of format 32 as an array of long, even where a long has 64 bits, so
  // the pid is widened from pid_t before its address is passed.
  long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  // No decorations, like a game in full screen: the window's area is exactly what was asked for.
  long motif_hints[5] = {2, 0, 0, 0, 0};
  Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif_hints),
                  5);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  return window;
}

// Asks the server where the window's top left corner really is instead of repeating options.x and
// options.y, since a window manager may have placed it elsewhere. The tags are shifted by that
// corner: with the window at 100,80 a name at 200,120 is reported at 300,200.
void print_placement(Display* display, Window window, const GameOptions& options) {
  int root_x = 0;
  int root_y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &root_x, &root_y, &child);
  tolvo::json::Writer out;
  out.begin_object();
  out.key("pid");
  out.integer(getpid());
  out.key("window");
  out.begin_object();
  out.key("id");
  out.unsigned_integer(window);
  out.key("x");
  out.integer(root_x);
  out.key("y");
  out.integer(root_y);
  out.key("width");
  out.integer(options.width);
  out.key("height");
  out.integer(options.height);
  out.end_object();
  out.key("names");
  out.begin_array();
  for (const auto& tag : options.names) {
    out.begin_object();
    out.key("name");
    out.string(tag.name);
    out.key("x");
    out.integer(root_x + tag.x);
    out.key("y");
    out.integer(root_y + tag.y);
    out.end_object();
  }
  out.end_array();
  out.end_object();
  // std::endl also flushes, so a parent reading from a pipe gets the line while the game keeps
  // running.
  std::cout << out.text() << std::endl;
}

// Blocks both signals, so they no longer end the process by default action, and makes them
// readable from a descriptor instead. That lets main wait for signals and X events in one poll and
// still reach its cleanup.
int stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  return signalfd(-1, &signals, SFD_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
  auto options = tolvo::game::parse_game_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "%s: %s\n", program_name, options.error().c_str());
    // Refused arguments exit with 2 and a display that cannot be opened with 1, so a caller can
    // tell them apart.
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the X display\n", program_name);
    return 1;
  }
  const int stop_fd = stop_signals();
  Window window = create_window(display, *options);

  // The picture is drawn once into memory; an Expose only copies it to the window, so repaints are
  // cheap and identical.
  cairo_surface_t* scene = cairo_image_surface_create(CAIRO_FORMAT_RGB24, options->width, options->height);
  cairo_t* scene_cr = cairo_create(scene);
  tolvo::game::draw_scene(scene_cr, *options);
  cairo_destroy(scene_cr);
  const int screen = DefaultScreen(display);
  cairo_surface_t* target = cairo_xlib_surface_create(display, window, DefaultVisual(display, screen),
                                                      options->width, options->height);
  XMapRaised(display, window);

  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  bool announced = false;
  bool running = true;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop_fd, POLLIN, 0}};
  while (running) {
    // Xlib may already have read events from the socket into its own queue, where poll cannot see
    // them, so the queue is emptied before each wait. XPending also flushes requests such as the
    // one that maps the window.
    while (running && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // One exposure can arrive as a run of events, and count says how many are still to come.
      // Painting at 0 covers the whole window once per run.
      if (event.type == Expose && event.xexpose.count == 0) {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, scene, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        // Waits until the server has handled the paint, so the line printed next never comes
        // before the pixels it describes.
        XSync(display, False);
        if (!announced) {
          print_placement(display, window, *options);
          announced = true;
        }
      } else if (event.type == ClientMessage &&
                 static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
        running = false;
      }
    }
    if (!running) break;
    // X traffic merely wakes the loop and is handled by the XPending loop above; only a readable
    // signal descriptor ends the run.
    if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) running = false;
  }
  cairo_surface_destroy(target);
  cairo_surface_destroy(scene);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  // Lets leak checkers see a clean exit when the game runs in a sanitizer build.
  cairo_debug_reset_static_data();
  FcFini();
  return 0;
}
