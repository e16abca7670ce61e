#include "platform/shell/gtk/content_shape.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>

#include "platform/json/parse.hpp"
#include "platform/shell/gtk/window.hpp"

namespace tolvo::shell {
namespace {

constexpr unsigned tick_ms = 200;
// The shell's own script world: page scripts cannot replace what the script calls there.
constexpr const char* script_world = "tolvo-isolation";

}  // namespace

// Layout boxes (offsets ignore transforms, so an entry animation's scale does not clip the shape); an
// element faded out with its ancestors counts as hidden.
const char* const shape_script = R"js((() => {
  const shapes = [];
  for (const element of document.querySelectorAll("[data-window-shape]")) {
    let opacity = 1;
    for (let node = element; node instanceof Element; node = node.parentElement) {
      opacity *= Number.parseFloat(getComputedStyle(node).opacity) || 0;
    }
    if (opacity < 0.05 || element.offsetWidth === 0 || element.offsetHeight === 0) continue;
    let x = 0;
    let y = 0;
    for (let node = element; node instanceof HTMLElement; node = node.offsetParent) {
      x += node.offsetLeft;
      y += node.offsetTop;
    }
    const radius = Number.parseFloat(getComputedStyle(element).borderTopLeftRadius) || 0;
    shapes.push([x, y, element.offsetWidth, element.offsetHeight, radius]);
  }
  return JSON.stringify(shapes);
})())js";

std::optional<std::vector<ShapeRect>> parse_shape(std::string_view text) {
  auto parsed = json::parse_strict(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<ShapeRect> rects;
  for (const auto& item : *parsed) {
    if (!item.is_array() || item.size() != 5) return std::nullopt;
    int numbers[5];
    for (std::size_t i = 0; i < 5; ++i) {
      if (!item[i].is_number()) return std::nullopt;
      const double value = item[i].get<double>();
      if (!std::isfinite(value) || std::abs(value) > 1e6) return std::nullopt;
      numbers[i] = static_cast<int>(std::lround(value));
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) continue;
    rects.push_back({numbers[0], numbers[1], numbers[2], numbers[3], std::max(0, numbers[4])});
  }
  return rects;
}

cairo_region_t* rounded_region(const std::vector<ShapeRect>& rects) {
  cairo_region_t* region = cairo_region_create();
  for (const auto& rect : rects) {
    const int radius = std::min({rect.radius, rect.width / 2, rect.height / 2});
    // The straight middle band, then one row per pixel of the rounded top and bottom.
    const cairo_rectangle_int_t middle{rect.x, rect.y + radius, rect.width, rect.height - 2 * radius};
    cairo_region_union_rectangle(region, &middle);
    for (int row = 0; row < radius; ++row) {
      const double dy = radius - row - 0.5;
      const int inset = static_cast<int>(std::lround(radius - std::sqrt(std::max(0.0, double(radius) * radius - dy * dy))));
      const cairo_rectangle_int_t top{rect.x + inset, rect.y + row, rect.width - 2 * inset, 1};
      const cairo_rectangle_int_t bottom{rect.x + inset, rect.y + rect.height - 1 - row, rect.width - 2 * inset, 1};
      cairo_region_union_rectangle(region, &top);
      cairo_region_union_rectangle(region, &bottom);
    }
  }
  return region;
}

ContentShape::ContentShape(Window& window) : window_(window) {
  cancellable_ = g_cancellable_new();
  timer_ = g_timeout_add(tick_ms, reinterpret_cast<GSourceFunc>(&ContentShape::on_tick), this);
}

ContentShape::~ContentShape() {
  if (timer_) g_source_remove(timer_);
  g_cancellable_cancel(G_CANCELLABLE(cancellable_));
  g_object_unref(cancellable_);
}

int ContentShape::on_tick(void* self) {
  static_cast<ContentShape*>(self)->tick();
  return G_SOURCE_CONTINUE;
}

void ContentShape::tick() {
  GtkWidget* widget = GTK_WIDGET(window_.gtk_window());
  if (!widget || !window_.web_view() || pending_ || !gtk_widget_get_visible(widget)) return;
  if (gdk_screen_is_composited(gtk_widget_get_screen(widget))) {
    if (applied_) apply(std::nullopt);
    return;
  }
  pending_ = true;
  webkit_web_view_evaluate_javascript(window_.web_view(), shape_script, -1, script_world, nullptr, G_CANCELLABLE(cancellable_),
                                      reinterpret_cast<GAsyncReadyCallback>(&ContentShape::on_evaluated), this);
}

void ContentShape::on_evaluated(void* view, void* result, void* self) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), G_ASYNC_RESULT(result), &error);
  if (error) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    // A cancelled evaluation belongs to a shape that no longer exists.
    if (!cancelled) static_cast<ContentShape*>(self)->pending_ = false;
    return;
  }
  auto* shape = static_cast<ContentShape*>(self);
  shape->pending_ = false;
  std::optional<std::vector<ShapeRect>> rects;
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    rects = parse_shape(text);
    g_free(text);
  }
  g_object_unref(value);
  // A page that cannot answer (still loading, or another page) leaves the shape as it was.
  if (rects && rects != shape->applied_) shape->apply(std::move(rects));
}

// WebKit asks GTK to repaint only what changed in its frames, and GTK paints the parts a resize, a map or
// a wider shape uncovers from whatever frame WebKit has then, which may not reach them yet. With a
// compositor those parts stay transparent until the next full frame; without one they are black on the
// screen and stay black, since no later frame marks them changed (a side panel's header stayed black
// for as long as the page showed nothing new there). A shaped window is small, so every repaint
// covers all of it.
namespace {
void repaint_whole(GdkWindow* window, cairo_region_t* region) {
  const cairo_rectangle_int_t all{0, 0, gdk_window_get_width(window), gdk_window_get_height(window)};
  cairo_region_union_rectangle(region, &all);
}
}  // namespace

// The shape goes to the X window alone. Given to GDK, it would also clip GTK's painting, and a window
// shaped to nothing would never paint: WebKit then waits for a frame that is never shown, the page's
// animations stop (the card's entry fade among them, which is what would give the window a shape
// again), and the screen keeps a stale frame for as long as the shape lasts.
void ContentShape::apply(std::optional<std::vector<ShapeRect>> rects) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_.gtk_window()));
  if (!native || !GDK_IS_X11_WINDOW(native)) return;
  Display* display = GDK_WINDOW_XDISPLAY(native);
  const ::Window xid = GDK_WINDOW_XID(native);
  if (rects) {
    const int scale = gdk_window_get_scale_factor(native);
    cairo_region_t* region = rounded_region(*rects);
    std::vector<XRectangle> boxes(static_cast<std::size_t>(cairo_region_num_rectangles(region)));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      cairo_rectangle_int_t box;
      cairo_region_get_rectangle(region, static_cast<int>(i), &box);
      boxes[i] = {static_cast<short>(box.x * scale), static_cast<short>(box.y * scale),
                  static_cast<unsigned short>(box.width * scale), static_cast<unsigned short>(box.height * scale)};
    }
    cairo_region_destroy(region);
    XShapeCombineRectangles(display, xid, ShapeBounding, 0, 0, boxes.data(), static_cast<int>(boxes.size()), ShapeSet,
                            Unsorted);
    gdk_window_set_invalidate_handler(native, &repaint_whole);
  } else {
    XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    gdk_window_set_invalidate_handler(native, nullptr);
  }
  XFlush(display);
  applied_ = std::move(rects);
}

}  // namespace tolvo::shell
