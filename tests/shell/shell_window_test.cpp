// The main window as the configuration makes it, window operations, and a screenshot for the eye.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <filesystem>

#include "platform/shell/gtk/content_shape.hpp"
#include "platform/shell/gtk/main_window.hpp"
#include "platform/shell/gtk/monitors.hpp"
#include "tests/shell/shell_fixture.hpp"

namespace tolvo::shell::testing {
namespace {

using namespace std::chrono_literals;

using MainWindow = ShellTest;

// Measures the window in root coordinates through its GDK window rather than its widget
// allocation, so GTK's resize border is part of the result. The GDK window does not exist until
// the widget is realized, so the window must have been shown before this is called.
Rect frame_of(Window& window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window.gtk_window()));
  int x = 0, y = 0, width = 0, height = 0;
  gdk_window_get_origin(native, &x, &y);
  width = gdk_window_get_width(native);
  height = gdk_window_get_height(native);
  return {x, y, width, height};
}

TEST_F(MainWindow, OpensMappedCentredAt1360By860WithThePageFillingIt) {
  Window& main = open(main_window_options("Tolvo Dunmo"));
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main.gtk_window())) != 0; }));
  // Being mapped does not yet mean that size and place have settled, so the loop runs on for a
  // while before they are measured.
  pump_for(300ms);

  const Rect frame = frame_of(main);
  GtkAllocation page;
  gtk_widget_get_allocation(GTK_WIDGET(main.web_view()), &page);
  EXPECT_EQ(page.width, 1360) << "the page must reach under where a title bar would be";
  EXPECT_EQ(page.height, 860);
  EXPECT_EQ(main.inner_size().width, 1360);
  EXPECT_EQ(main.inner_size().height, 860);
  // Only GTK's thin resize border may lie around the page.
  EXPECT_LE(frame.width - page.width, 12);
  // The difference takes in both opposite edges, so 12 leaves room for 6 pixels on each side.
  EXPECT_LE(frame.height - page.height, 12);

  const auto monitor = main.monitor();
  ASSERT_TRUE(monitor.has_value());
  const Rect& area = monitor->work_area;
  // Centring is only possible along an axis the window fits on (xvfb-run's default screen is 1280 wide).
  if (area.width >= frame.width) {
    // On a work area 1920 wide, a frame of 1370 must start 275 pixels from its left edge. One
    // pixel of slack covers an odd remainder lost in the halving.
    EXPECT_NEAR(frame.x, area.x + (area.width - frame.width) / 2, 1);
  }
  if (area.height >= frame.height) {
    EXPECT_NEAR(frame.y, area.y + (area.height - frame.height) / 2, 1);
  }
  EXPECT_EQ(std::string(gtk_window_get_title(main.gtk_window())), "Tolvo Dunmo");
  EXPECT_TRUE(gtk_window_get_resizable(main.gtk_window()));
}

TEST_F(MainWindow, CannotBeMadeSmallerThan760By560) {
  Window& main = open(main_window_options("Tolvo Dunmo"));
  // Both values lie below the minimum, so each axis is held back by its own limit: 400 ends at 760
  // and 300 at 560.
  main.set_size({400, 300});
  pump_for(500ms);
  EXPECT_EQ(main.inner_size().width, 760);
  EXPECT_EQ(main.inner_size().height, 560);

  // A size above the minimum must still be taken as asked, which shows that the limit is a floor
  // and does not pin the window.
  main.set_size({900, 700});
  ASSERT_TRUE(pump_until([&] { return main.inner_size().width == 900; }, 3s));
  EXPECT_EQ(main.inner_size().height, 700);
}

TEST_F(MainWindow, HasNoSystemTitleBarSoThePageDrawsItsOwn) {
  Window& main = open(main_window_options("Tolvo Dunmo"));
  // GTK returns a widget here only if the application has set its own title bar, which takes the
  // place of the system's. A height of at most one pixel then leaves nothing of it to see.
  GtkWidget* bar = gtk_window_get_titlebar(main.gtk_window());
  ASSERT_NE(bar, nullptr);
  EXPECT_LE(gtk_widget_get_allocated_height(bar), 1);
  // The script's result comes back as text, hence the comparison with a quoted word.
  EXPECT_EQ(eval(main, "return navigator.userAgent.includes('Linux') && !/Mac|Win/.test(navigator.userAgent);"),
            "true");
}

TEST_F(MainWindow, ReportsResizeAndCloseRequestsThatTheHandlerMayRefuse) {
  Window& main = open(main_window_options("Tolvo Dunmo"));
  std::vector<Size> sizes;
  int close_requests = 0;
  main.on_resized([&](Size size) { sizes.push_back(size); });
  // Returning true refuses the close. The first request raises the count to 1 and keeps the
  // window; the second raises it to 2, returns false and lets the window go.
  main.on_close_requested([&] { return ++close_requests == 1; });  // keep it the first time only

  main.set_size({1000, 700});
  // A resize may be reported in several steps, so only the latest size is compared. The check for
  // an empty list must come first, because back() needs an element.
  ASSERT_TRUE(pump_until([&] { return !sizes.empty() && sizes.back().width == 1000; }, 3s));

  main.close();
  // A window that stays gives no event to wait for, so the loop gets a fixed time in which a wrong
  // close would show.
  pump_for(200ms);
  EXPECT_EQ(close_requests, 1);
  ASSERT_NE(app_->window("main"), nullptr) << "a refused close keeps the window";

  main.close();
  // Once the lookup returns null the reference main must not be used again; only the counter is
  // read after this.
  ASSERT_TRUE(pump_until([&] { return app_->window("main") == nullptr; }, 3s));
  EXPECT_EQ(close_requests, 2);
}

TEST_F(MainWindow, FloatingWindowHintsAndInputPassThrough) {
  WindowOptions options;
  options.label = "overlay";
  options.title = "Tolvo Dunmo";
  options.size = {416, 112};
  options.decorated = false;
  options.transparent = true;
  options.always_on_top = true;
  options.skip_taskbar = true;
  options.skip_pager = true;
  options.all_workspaces = true;
  options.focus_on_map = false;
  options.position = Point{40, 50};
  Window& overlay = open(std::move(options));
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(overlay.gtk_window())) != 0; }));

  EXPECT_FALSE(gtk_window_get_decorated(overlay.gtk_window()));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(overlay.gtk_window()));
  EXPECT_TRUE(gtk_window_get_skip_pager_hint(overlay.gtk_window()));
  EXPECT_FALSE(gtk_window_get_focus_on_map(overlay.gtk_window()));
  GdkVisual* visual = gtk_widget_get_visual(GTK_WIDGET(overlay.gtk_window()));
  GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(overlay.gtk_window())));
  // GDK returns null when the screen offers no visual with an alpha channel, and then there is
  // nothing to compare.
  if (rgba) {
    EXPECT_EQ(visual, rgba);
  }
  EXPECT_EQ(frame_of(overlay).x, 40);
  EXPECT_EQ(frame_of(overlay).y, 50);

  // The pointer reaches whatever lies below while input passes through: X finds no window of ours there.
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  // Tells whether a window of this process lies under the pointer; GDK returns null for a foreign
  // one. The overlay starts at (40, 50), so the warp to (60, 70) lands 20 pixels inside it on both
  // axes. Raising and warping are repeated at each poll, so a window mapped in between cannot
  // spoil the answer.
  auto ours_under_pointer = [&] {
    // Other tests' windows may share this display; without a window manager the last mapped lies on top.
    gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(overlay.gtk_window())));
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), 60, 70);
    int x = 0, y = 0;
    return gdk_device_get_window_at_position(pointer, &x, &y) != nullptr;
  };
  ASSERT_TRUE(pump_until(ours_under_pointer, 3s));
  overlay.set_ignore_input(true);
  EXPECT_TRUE(pump_until([&] { return !ours_under_pointer(); }, 3s));
  // Switching back must restore the input, so the same probe has to find the window again.
  overlay.set_ignore_input(false);
  EXPECT_TRUE(pump_until(ours_under_pointer, 3s));
}

TEST(ContentShapeRegion, RoundsTheCornersOfEachMarkedBox) {
  // Each box is x, y, width, height and corner radius. The first covers x 10 to 110 and y 20 to
  // 60, the second x 200 to 250 and y 20 to 70, so their common extents are 240 by 50.
  cairo_region_t* region = rounded_region({{10, 20, 100, 40, 10}, {200, 20, 50, 50, 0}});
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(region, &extents);
  EXPECT_EQ(extents.x, 10);
  EXPECT_EQ(extents.y, 20);
  EXPECT_EQ(extents.width, 240);
  EXPECT_EQ(extents.height, 50);
  EXPECT_TRUE(cairo_region_contains_point(region, 60, 20));   // top edge, middle
  EXPECT_TRUE(cairo_region_contains_point(region, 10, 40));   // left edge, middle
  EXPECT_FALSE(cairo_region_contains_point(region, 10, 20));  // the rounded-off corner
  // The last pixel of the first box, 10 + 100 - 1 across and 20 + 40 - 1 down, is rounded off as
  // well.
  EXPECT_FALSE(cairo_region_contains_point(region, 109, 59));
  EXPECT_TRUE(cairo_region_contains_point(region, 200, 20));  // a square box keeps its corner
  EXPECT_FALSE(cairo_region_contains_point(region, 150, 40)); // between the boxes
  cairo_region_destroy(region);
}

TEST(ContentShapeRegion, ReadsOnlyListsOfFiveNumbers) {
  // Fractions go to the nearest whole pixel: 400.4 becomes 400 and 111.6 becomes 112.
  EXPECT_EQ(parse_shape("[[8, 8, 400.4, 111.6, 18]]"), (std::vector<ShapeRect>{{8, 8, 400, 112, 18}}));
  // A box without width is left out, but the text is still valid: the result is an empty list,
  // which means "show nothing", and not a missing value, which means the text was refused.
  EXPECT_EQ(parse_shape("[[0, 0, 0, 10, 0]]"), std::vector<ShapeRect>{});
  EXPECT_EQ(parse_shape("[]"), std::vector<ShapeRect>{});
  // One wrong entry refuses the whole text: too few numbers, a number in quotes, or one far too
  // large for a pixel position.
  for (const char* bad : {"", "null", "{}", "[[1, 2, 3, 4]]", "[[1, 2, 3, 4, \"5\"]]", "[[1, 2, 3, 4, 1e300]]"}) {
    EXPECT_FALSE(parse_shape(bad).has_value()) << bad;
  }
}

// A transparent floating window shaped to its page's marked boxes when no compositing manager runs.
WindowOptions shaped_overlay_options() {
  WindowOptions options;
  options.label = "overlay";
  options.title = "Tolvo Dunmo";
  options.size = {416, 200};
  options.decorated = false;
  options.transparent = true;
  options.shape_without_compositor = true;
  // The pointer checks add this origin to page positions to get screen positions, so their 30 +
  // offsets must change with it.
  options.position = Point{30, 30};
  return options;
}

TEST_F(MainWindow, WithoutACompositorOnlyThePagesMarkedBoxesShow) {
  Window& overlay = open(shaped_overlay_options());
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(overlay.gtk_window())) != 0; }));
  ASSERT_NE(overlay.content_shape(), nullptr);
  // A compositing manager blends the transparent parts itself, so the shape tested below is not
  // expected there.
  if (gdk_screen_is_composited(gdk_screen_get_default())) GTEST_SKIP() << "a compositing manager runs on this display";

  // Setting dataset.windowShape gives the element a data-window-shape attribute, whose presence
  // marks the box even with an empty value.
  eval(overlay,
       "const box = document.createElement('div'); box.dataset.windowShape = '';"
       "box.style.cssText = 'position:fixed;left:8px;top:8px;width:400px;height:112px;border-radius:18px;background:#111';"
       "document.body.append(box); return true;");
  const std::vector<ShapeRect> card{{8, 8, 400, 112, 18}};
  // The page's boxes reach the window some time after the script returns, so the applied shape is
  // polled. It must match the style: left, top, width, height and border radius.
  ASSERT_TRUE(pump_until([&] { return overlay.content_shape()->applied() == card; }, 5s));
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(overlay.gtk_window()));
  // The pointer over the card finds our window; beside it, the window below.
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  auto ours_at = [&](int x, int y) {
    gdk_window_raise(native);
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
    int wx = 0, wy = 0;
    return gdk_device_get_window_at_position(pointer, &wx, &wy) != nullptr;
  };
  EXPECT_TRUE(pump_until([&] { return ours_at(30 + 200, 30 + 60); }, 3s));
  // Page position (200, 160) is below the card, which ends at 8 + 112 = 120, but still inside the
  // window's height of 200.
  EXPECT_TRUE(pump_until([&] { return !ours_at(30 + 200, 30 + 160); }, 3s));
  // Page position (9, 9) is inside the box's rectangle but outside its rounded corner: the arc's
  // centre is at (26, 26), about 24 pixels away, and the radius is 18.
  EXPECT_TRUE(pump_until([&] { return !ours_at(30 + 9, 30 + 9); }, 3s));

  // Faded out, the box leaves nothing of the window.
  eval(overlay, "document.querySelector('[data-window-shape]').style.opacity = '0'; return true;");
  // An empty list is expected here, not a missing value: the page has reported, and no visible box
  // is left.
  EXPECT_TRUE(pump_until([&] { return overlay.content_shape()->applied() == std::vector<ShapeRect>{}; }, 5s));
}

// WebKit asks for a repaint of what changed in its frame only; what an earlier paint left black (a part a
// resize uncovered before WebKit had drawn it) must be painted again with it.
TEST_F(MainWindow, AShapedWindowRepaintsAllOfItselfWhenThePageChangesAPart) {
  Window& overlay = open(shaped_overlay_options());
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(overlay.gtk_window())) != 0; }));
  if (gdk_screen_is_composited(gdk_screen_get_default())) GTEST_SKIP() << "a compositing manager runs on this display";
  eval(overlay,
       "const box = document.createElement('div'); box.dataset.windowShape = '';"
       "box.style.cssText = 'position:fixed;left:8px;top:8px;width:400px;height:112px;background:#111';"
       "document.body.append(box); return true;");
  ASSERT_TRUE(pump_until([&] { return overlay.content_shape()->applied().has_value(); }, 5s));
  // Paints still pending from the new box must be over before recording starts, or one of them
  // could be taken for the repaint requested below.
  pump_for(300ms);

  GdkRectangle painted{};
  // The handler runs before the widget's own drawing, and returning FALSE lets that go on. The
  // plus sign turns the lambda into a plain function pointer, which cannot capture, so the
  // rectangle travels as user data.
  const gulong recording = g_signal_connect(overlay.web_view(), "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, GdkRectangle* out) {
                                              gdk_cairo_get_clip_rectangle(cr, out);
                                              return FALSE;
                                            }),
                                            &painted);
  // Only 4 by 4 pixels are marked as changed, so a clip as large as the whole view shows that the
  // request was widened.
  gtk_widget_queue_draw_area(GTK_WIDGET(overlay.web_view()), 20, 20, 4, 4);
  EXPECT_TRUE(pump_until([&] { return painted.width > 0; }, 5s));
  // The handler writes to a local through a raw pointer, so it must be gone before the test
  // returns.
  g_signal_handler_disconnect(overlay.web_view(), recording);
  EXPECT_EQ(painted.width, gtk_widget_get_allocated_width(GTK_WIDGET(overlay.web_view())));
  EXPECT_EQ(painted.height, gtk_widget_get_allocated_height(GTK_WIDGET(overlay.web_view())));
}

// While the page hides its only marked box the window is shaped to nothing, yet WebKit still hands it frames
// and waits for them to be shown; a window that stopped drawing would leave the page stalled and the
// screen stale once the box comes back.
TEST_F(MainWindow, AWindowShapedToNothingStillDrawsItsPage) {
  Window& overlay = open(shaped_overlay_options());
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(overlay.gtk_window())) != 0; }));
  if (gdk_screen_is_composited(gdk_screen_get_default())) GTEST_SKIP() << "a compositing manager runs on this display";

  eval(overlay,
       "const box = document.createElement('div'); box.dataset.windowShape = '';"
       "box.style.cssText = 'position:fixed;left:8px;top:8px;width:400px;height:112px;background:#111;opacity:0';"
       "document.body.append(box); return true;");
  ASSERT_TRUE(pump_until([&] { return overlay.content_shape()->applied() == std::vector<ShapeRect>{}; }, 5s));
  int draws = 0;
  // The swapped form passes the counter as the first argument in place of the widget.
  const gulong counting = g_signal_connect_swapped(overlay.web_view(), "draw", G_CALLBACK(+[](int* count) {
                                                     ++*count;
                                                     return FALSE;
                                                   }),
                                                   &draws);
  // The background changes on each of 60 animation frames, so the page keeps producing something
  // new to draw while the shape is empty.
  eval(overlay,
       "document.body.style.background = '#222'; let frame = 0;"
       "const step = () => { frame += 1; document.body.style.background = frame % 2 ? '#333' : '#222';"
       "  if (frame < 60) requestAnimationFrame(step); };"
       "requestAnimationFrame(step); return true;");
  EXPECT_TRUE(pump_until([&] { return draws > 0; }, 5s)) << "the page was never drawn while the window had no shape";
  g_signal_handler_disconnect(overlay.web_view(), counting);

  // And the box, shown again, gives the window its shape back.
  eval(overlay, "document.querySelector('[data-window-shape]').style.opacity = '1'; return true;");
  // This box has no border radius, so the last number is 0.
  const std::vector<ShapeRect> card{{8, 8, 400, 112, 0}};
  EXPECT_TRUE(pump_until([&] { return overlay.content_shape()->applied() == card; }, 5s));
}

TEST_F(MainWindow, MonitorQueries) {
  Window& main = open(main_window_options("Tolvo Dunmo"));
  const auto monitors = all_monitors();
  ASSERT_FALSE(monitors.empty());
  const Rect& screen = monitors.front().geometry;
  const auto inside = monitor_at_point({screen.x + 5, screen.y + 5});
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->geometry.width, screen.width);
  EXPECT_GE(inside->scale_factor, 1);
  // A point outside all monitors gives no value rather than the nearest monitor.
  EXPECT_FALSE(monitor_at_point({-100000, -100000}).has_value());
  EXPECT_EQ(main.scale_factor(), monitors.front().scale_factor);
  EXPECT_TRUE(pointer_position().has_value());
}

namespace {

// The surface stays null when the snapshot fails, so done is kept apart from it to end the wait
// either way.
struct Snapshot {
  bool done = false;
  cairo_surface_t* surface = nullptr;
};

void snapshot_taken(GObject* view, GAsyncResult* result, gpointer data) {
  auto* snapshot = static_cast<Snapshot*>(data);
  snapshot->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  snapshot->done = true;
}

}  // namespace

TEST_F(MainWindow, SavesAScreenshotOfThePage) {
  Window& main = open(main_window_options("Tolvo Dunmo"));
  pump_for(300ms);
  Snapshot snapshot;
  // The call returns at once and the callback runs later from the main loop, so snapshot must stay
  // alive until done is set.
  webkit_web_view_get_snapshot(main.web_view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               &snapshot_taken, &snapshot);
  ASSERT_TRUE(pump_until([&] { return snapshot.done; }));
  ASSERT_NE(snapshot.surface, nullptr);
  const std::filesystem::path folder = TOLVO_TEST_ARTIFACTS;
  std::filesystem::create_directories(folder);
  const auto file = folder / "shell-main-window.png";
  EXPECT_EQ(cairo_surface_write_to_png(snapshot.surface, file.c_str()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(snapshot.surface), 1360);
  // The finish call hands its surface over to the caller, who must release it.
  cairo_surface_destroy(snapshot.surface);

  // The window as the screen shows it, frame included.
  const Rect frame = frame_of(main);
  GdkWindow* root = gdk_get_default_root_window();
  // frame_of already gives root coordinates, so they can be used on the root window unchanged. The
  // pixbuf is a new object that the test must unref.
  GdkPixbuf* screen = gdk_pixbuf_get_from_window(root, frame.x, frame.y, frame.width, frame.height);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(gdk_pixbuf_save(screen, (folder / "shell-main-window-on-screen.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(screen);
}

}  // namespace
}  // namespace tolvo::shell::testing
