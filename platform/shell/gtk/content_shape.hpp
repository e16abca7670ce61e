// Without a compositing manager the transparent parts of an RGBA window show black. A window made with
// `shape_without_compositor` then takes the X Shape of its page's marked elements (attribute
// data-window-shape, rounded by their border radius), so only those show. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_region cairo_region_t;

namespace tolvo::shell {

class Window;

struct ShapeRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int radius = 0;
  bool operator==(const ShapeRect&) const = default;
};

// The script that lists the marked, visible elements as [[x, y, width, height, radius], ...] in CSS pixels.
extern const char* const shape_script;

// The script's answer, or nothing when it is not a list of five-number lists.
std::optional<std::vector<ShapeRect>> parse_shape(std::string_view json);

// The union of the rounded rectangles; the caller destroys it.
cairo_region_t* rounded_region(const std::vector<ShapeRect>& rects);

// Follows one window's page while the window is shown: shapes it when no compositing manager runs and
// takes the shape away when one does.
class ContentShape {
 public:
  explicit ContentShape(Window& window);
  ~ContentShape();
  ContentShape(const ContentShape&) = delete;
  ContentShape& operator=(const ContentShape&) = delete;

  // The rectangles applied last; nothing while the window is unshaped.
  const std::optional<std::vector<ShapeRect>>& applied() const { return applied_; }

 private:
  static int on_tick(void* self);
  static void on_evaluated(void* view, void* result, void* self);
  void tick();
  void apply(std::optional<std::vector<ShapeRect>> rects);

  Window& window_;
  unsigned timer_ = 0;
  void* cancellable_ = nullptr;
  bool pending_ = false;
  std::optional<std::vector<ShapeRect>> applied_;
};

}  // namespace tolvo::shell
