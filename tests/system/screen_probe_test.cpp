/*
 * Tests the display listing and the capture check against a screen held in memory. Each test sets
 * the fake's displays and failure switches, calls one probe function and looks at its result. The
 * access test also reads the recorded captures, to see which region was asked for.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "src/system/screen_probe.hpp"

namespace tolvo::system {
namespace {

struct Capture {
  std::uint32_t display;
  std::int32_t left, top;
  std::uint32_t width, height;
  bool operator==(const Capture&) const = default;
};

// Plays both the permission side and the display side, so the access test passes the same object
// twice.
class FakeScreen final : public capture::ScreenAccess, public capture::ScreenSource {
 public:
  bool preflight() override { return allowed; }
  void request() override {}
  Result<void, std::string> open_settings() override { return Ok{}; }

  Result<std::vector<std::uint32_t>, std::string> display_ids() override {
    if (!listable) return Err(std::string("no monitor list"));
    std::vector<std::uint32_t> ids;
    // The map is ordered by id, so the first display is the one with the lowest id, whatever order
    // a test lists them in.
    for (const auto& [id, info] : displays) ids.push_back(id);
    return ids;
  }
  std::optional<DisplayInfo> display_info(std::uint32_t id) override {
    if (unreadable.contains(id)) return std::nullopt;
    return displays.at(id);
  }
  Result<image::RgbaImage, std::string> capture_region(std::uint32_t id, std::int32_t left, std::int32_t top,
                                                       std::uint32_t width, std::uint32_t height) override {
    // Recorded before the failure check, so a refused capture is still counted.
    captures.push_back({id, left, top, width, height});
    if (!capture_works) return Err(std::string("BadMatch"));
    return image::RgbaImage(width, height);
  }

  bool allowed = true;
  bool listable = true;
  bool capture_works = true;
  std::map<std::uint32_t, DisplayInfo> displays;
  std::set<std::uint32_t> unreadable;
  std::vector<Capture> captures;
};

DisplayInfo display(std::uint32_t id, std::int32_t x, std::int32_t y) { return {id, {x, y, 1920, 1080}, 1, id == 1}; }

TEST(ScreenProbe, ListsEveryDisplayKeepingNegativeOrigins) {
  FakeScreen screen;
  // The second display lies left of and above the first; its origin must come back unclamped.
  screen.displays = {{1, display(1, 0, 0)}, {2, display(2, -1920, -200)}};
  auto listed = list_displays(screen);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(*listed, (std::vector{display(1, 0, 0), display(2, -1920, -200)}));
}

// One display without information fails the whole list, so a caller never gets a shortened list
// that looks complete.
TEST(ScreenProbe, OneUnreadableDisplayOrNoListFailsTheList) {
  FakeScreen screen;
  screen.displays = {{1, display(1, 0, 0)}, {2, display(2, 1920, 0)}};
  screen.unreadable = {2};
  EXPECT_FALSE(list_displays(screen).ok());
  screen.unreadable.clear();
  screen.listable = false;
  EXPECT_FALSE(list_displays(screen).ok());
}

TEST(ScreenProbe, AccessNeedsThePreflightADisplayAndAOnePixelCaptureOfTheFirst) {
  struct Case {
    const char* what;
    bool allowed, listable, has_display, capture_works, expected;
  };
  // After the first row, each row breaks a single condition, so a failure names the check that was
  // missed.
  for (const auto& c : {Case{"all well", true, true, true, true, true},
                        Case{"preflight denied", false, true, true, true, false},
                        Case{"no display list", true, false, true, true, false},
                        Case{"no display active", true, true, false, true, false},
                        Case{"capture fails", true, true, true, false, false}}) {
    FakeScreen screen;
    screen.allowed = c.allowed;
    screen.listable = c.listable;
    screen.capture_works = c.capture_works;
    if (c.has_display) screen.displays = {{7, display(7, 100, 50)}, {9, display(9, 2020, 50)}};
    EXPECT_EQ(test_capture_works(screen, screen), c.expected) << c.what;
    if (c.expected) {
      // Display 7 has its origin at (100, 50), yet the expected region starts at (0, 0): capture
      // coordinates are relative to the display, not to the desktop. Display 9 must not be
      // touched.
      EXPECT_EQ(screen.captures, (std::vector<Capture>{{7, 0, 0, 1, 1}})) << c.what;
    }
    // A denied preflight has to stop the check before it tries a capture.
    if (!c.allowed) {
      EXPECT_TRUE(screen.captures.empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace tolvo::system
