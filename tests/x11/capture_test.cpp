// Capture and monitors against a private X server with a window of known colours.
#include "platform/x11/capture.hpp"

// GoogleTest before Xlib, whose macros (None, Bool, Status) clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <array>
#include <vector>

#include "platform/x11/monitors.hpp"
#include "tests/x11/support/private_display.hpp"
#include "tests/x11/support/wait.hpp"

namespace tolvo::x11 {
namespace {

using xtest::PrivateDisplay;

// Has no alpha, because expect_colour demands 255 for it everywhere.
struct Colour {
  std::uint8_t r, g, b;
};

// A 200 x 100 window at (300, 200): red on the left half, blue on the right, a green 10 x 10 square at
// window (95, 45) straddling the middle.
class ColouredWindow {
 public:
  explicit ColouredWindow(Display* display) : display_(display) {
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 200, 200, 100, 0, 0, 0);
    XSetWindowAttributes attributes;
    // Has to be set before the window is mapped, since the server looks at it when it handles the
    // map request. The pixel checks rely on the window staying exactly at (300, 200).
    attributes.override_redirect = True;  // no window manager moves it
    XChangeWindowAttributes(display, window_, CWOverrideRedirect, &attributes);
    XMapRaised(display, window_);
    // Waits until the window is mapped, because drawing into an unmapped window is lost.
    XSync(display, False);
    GC gc = XCreateGC(display, window_, 0, nullptr);
    // These pixel values mean red, blue and green only on a screen with eight bits per channel in
    // that order, which is why the 16-bit case never creates this window. The green square is
    // filled last, so it covers columns 95 to 104 of both halves.
    fill(gc, 0xff0000, 0, 0, 100, 100);
    fill(gc, 0x0000ff, 100, 0, 100, 100);
    fill(gc, 0x00ff00, 95, 45, 10, 10);
    XFreeGC(display, gc);
    // Once this returns, the server has carried out the fills and a capture can rely on them.
    XSync(display, False);
  }
  // Uses the display, so the connection must outlive the window. Declaring the window after the
  // connection ensures that.
  ~ColouredWindow() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }

 private:
  void fill(GC gc, unsigned long pixel, int x, int y, unsigned w, unsigned h) {
    XSetForeground(display_, gc, pixel);
    XFillRectangle(display_, window_, gc, x, y, w, h);
  }
  Display* display_;
  Window window_;
};

void expect_colour(const image::RgbaImage& image, std::uint32_t x, std::uint32_t y, Colour colour) {
  const std::uint8_t* p = image.pixel(x, y);
  // The bytes are widened to int so that a failure prints numbers instead of characters.
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{colour.r, colour.g, colour.b, 255}))
      << "at " << x << ", " << y;
}

TEST(CaptureRegion, ReadsTheColoursOnScreen) {
  for (int depth : {24, 16}) {
    SCOPED_TRACE("screen depth " + std::to_string(depth));
    PrivateDisplay server({.width = 800, .height = 600, .depth = depth});
    ASSERT_FALSE(server.name().empty()) << server.error();
    auto connection = Connection::open(server.name().c_str());
    ASSERT_TRUE(connection.ok()) << connection.error();
    if (depth == 16) {
      // A 16-bit screen is refused with a reason, never read as garbage.
      auto refused = capture_region(*connection, Rect{300, 200, 10, 10});
      ASSERT_FALSE(refused.ok());
      EXPECT_NE(refused.error().find("16 bits"), std::string::npos) << refused.error();
      continue;
    }
    ColouredWindow window(connection->display());
    // The region starts 10 pixels left of and above the window, so image positions are window
    // positions plus 10. Image (110, 60) is screen (400, 250), which is window (100, 50).
    auto captured = capture_region(*connection, Rect{290, 190, 220, 120});
    ASSERT_TRUE(captured.ok()) << captured.error();
    // The size is asserted because the pixel reads below depend on it.
    ASSERT_EQ(captured->width, 220u);
    ASSERT_EQ(captured->height, 120u);
    expect_colour(*captured, 20, 20, {255, 0, 0});     // window (10, 10)
    expect_colour(*captured, 200, 100, {0, 0, 255});   // window (190, 90)
    expect_colour(*captured, 110, 60, {0, 255, 0});    // window (100, 50), inside the square
    expect_colour(*captured, 5, 5, {0, 0, 0});         // the bare root window around it
  }
}

TEST(CaptureRegion, RefusesRegionsOffTheScreen) {
  PrivateDisplay server({.width = 800, .height = 600});
  ASSERT_FALSE(server.name().empty()) << server.error();
  auto connection = Connection::open(server.name().c_str());
  ASSERT_TRUE(connection.ok()) << connection.error();
  // The edge cases miss by a few pixels: 795 + 10 = 805 on a screen 800 wide, and 595 + 10 = 605
  // on one 600 high. In the last one, 2147483000 + 4000000000 = 6147483000, so the bounds check
  // needs wider arithmetic than 32 bits.
  const Rect refused[] = {
      {0, 0, 0, 10},        // empty
      {0, 0, 10, 0},        // empty
      {-1, 0, 10, 10},      // left of the screen
      {795, 0, 10, 10},     // past the right edge
      {0, 595, 10, 10},     // past the bottom
      {2147483000, 0, 4000000000u, 10},  // sums that overflow 32 bits
  };
  for (const Rect& r : refused) {
    auto result = capture_region(*connection, r);
    EXPECT_FALSE(result.ok()) << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
  }
  // The whole screen is a valid region.
  auto whole = capture_region(*connection, Rect{0, 0, 800, 600});
  // Here 0 + 800 equals the width exactly, so the far edge itself is still allowed.
  EXPECT_TRUE(whole.ok()) << whole.error();
}

TEST(ListMonitors, GivesTheScreenWithAStableId) {
  PrivateDisplay server({.width = 1024, .height = 768});
  ASSERT_FALSE(server.name().empty()) << server.error();
  auto connection = Connection::open(server.name().c_str());
  ASSERT_TRUE(connection.ok()) << connection.error();
  auto first = list_monitors(*connection);
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0].bounds, (Rect{0, 0, 1024, 768}));
  // Zero is X's None atom, so it cannot stand for a monitor.
  EXPECT_NE((*first)[0].id, 0u);
  EXPECT_FALSE((*first)[0].name.empty());

  // A second client of the same server must get equal monitors, so an id may not depend on the
  // connection that asked.
  auto other_connection = Connection::open(server.name().c_str());
  ASSERT_TRUE(other_connection.ok());
  auto second = list_monitors(*other_connection);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(*first, *second);
}

TEST(ListMonitors, GivesEachMonitorWithItsBounds) {
  PrivateDisplay server({.width = 1600, .height = 600});
  ASSERT_FALSE(server.name().empty()) << server.error();
  auto connection = Connection::open(server.name().c_str());
  ASSERT_TRUE(connection.ok()) << connection.error();
  Display* display = connection->display();
  // Two side-by-side monitors over the one virtual screen, the right one primary.
  const struct {
    // Becomes an atom below, and the monitor's id is later compared with that atom.
    const char* name;
    // RIGHT starts at y = 100 and ends at 100 + 500 = 600, so a vertical offset that gets dropped
    // is noticed too.
    Rect bounds;
  } defined[] = {{"LEFT", {0, 0, 1000, 600}}, {"RIGHT", {1000, 100, 600, 500}}};
  for (const auto& d : defined) {
    XRRMonitorInfo info{};
    info.name = XInternAtom(display, d.name, False);
    info.x = d.bounds.x;
    info.y = d.bounds.y;
    info.width = static_cast<int>(d.bounds.width);
    info.height = static_cast<int>(d.bounds.height);
    // The physical size is in millimetres: 1000 pixels become 250 mm, about 100 dots per inch.
    info.mwidth = info.width / 4;
    info.mheight = info.height / 4;
    // No output is attached, so the outputs pointer can stay null.
    info.noutput = 0;
    XRRSetMonitor(display, DefaultRootWindow(display), &info);
  }
  // The monitors must exist on the server before they are listed.
  XSync(display, False);
  auto monitors = list_monitors(*connection);
  ASSERT_TRUE(monitors.ok()) << monitors.error();
  std::vector<Monitor> defined_ones;
  for (const Monitor& m : *monitors) {
    // The server may list monitors of its own besides these two, and their order is not assumed,
    // so they are picked out by name.
    if (m.name == "LEFT" || m.name == "RIGHT") defined_ones.push_back(m);
  }
  ASSERT_EQ(defined_ones.size(), 2u);
  for (const Monitor& m : defined_ones) {
    const Rect expected = m.name == "LEFT" ? defined[0].bounds : defined[1].bounds;
    EXPECT_EQ(m.bounds, expected) << m.name;
    // Atoms are shared by all clients of a server, which makes them usable as stable ids. With
    // True the lookup returns None for an unknown name instead of creating it.
    EXPECT_EQ(m.id, static_cast<std::uint32_t>(XInternAtom(display, m.name.c_str(), True))) << m.name;
  }
  EXPECT_NE(defined_ones[0].id, defined_ones[1].id);
}

// Expects no server on display 9999. The error must name the display, so a wrong setting can be
// recognised from the message.
TEST(Connection, ReportsADisplayThatCannotBeOpened) {
  auto connection = Connection::open(":9999");
  ASSERT_FALSE(connection.ok());
  EXPECT_NE(connection.error().find(":9999"), std::string::npos) << connection.error();
}

}  // namespace
}  // namespace tolvo::x11
