// One application window: a GTK window holding one web view that shows a page of the app origin.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/bridge/page_ref.hpp"
#include "platform/shell/gtk/geometry.hpp"
#include "platform/shell/gtk/window_options.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace tolvo::shell {

class Application;
class ContentShape;

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return options_.label; }

  void show();
  void hide();
  void focus();  // shows, raises and focuses
  void minimize();
  void unminimize();
  void toggle_maximize();
  // Asks to close: the close handler may keep the window; otherwise it is destroyed.
  void close();

  bool is_visible() const;
  bool is_focused() const;
  bool is_maximized() const;
  bool is_minimized() const;

  int scale_factor() const;
  Size inner_size() const;  // the page's size
  Size outer_size() const;  // with the window manager's frame
  Point position() const;   // of the frame's top-left corner, as the X server has it now
  // Where the program last moved the window, until the window manager has put it there or the user has
  // moved it; then position(). A window manager answers a move some time after it is asked, so what
  // position() reads in between is the old place.
  Point placed_position() const;
  void set_size(Size size);  // the page's size
  void move(Point position);
  std::optional<MonitorInfo> monitor() const;

  void set_always_on_top(bool on);
  void set_all_workspaces(bool on);
  // Lets the pointer pass through the window to what lies below it (an empty input shape).
  void set_ignore_input(bool ignore);
  // Starts a window-manager move with the pointer where it is now.
  void start_dragging();

  void load(std::string_view path);
  std::string url() const;
  PageRef page() const { return {options_.label, generation_}; }
  void run_script(const std::string& script);

  // Return true from the close handler to keep the window open.
  void on_close_requested(std::function<bool()> handler) { close_handler_ = std::move(handler); }
  void on_focus_changed(std::function<void(bool)> handler) { focus_handler_ = std::move(handler); }
  void on_resized(std::function<void(Size)> handler) { resize_handler_ = std::move(handler); }

  // For platform code that needs the native objects (window hints on X11).
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Present for windows made with `shape_without_compositor`.
  const ContentShape* content_shape() const { return shape_.get(); }

 private:
  friend class Application;
  Window(Application& app, WindowOptions options);
  void build();
  void install_page_scripts(WebKitUserContentManager* content);
  void paint_frame(const std::string& colour);

  static int on_delete(void*, void*, void* self);
  static void on_destroy(void*, void* self);
  static int on_focus_in(void*, void*, void* self);
  static int on_focus_out(void*, void*, void* self);
  static void on_size_allocate(void*, void* allocation, void* self);
  static int on_window_state(void*, void*, void* self);
  static int on_configure(void*, void*, void* self);
  static int on_map(void*, void*, void* self);
  static int on_unmap(void*, void*, void* self);
  // Forgets the asked position once the window is there.
  void settle_position();
  static void on_load_changed(void*, int event, void* self);
  static int on_decide_policy(void*, void* decision, int type, void* self);
  static void* on_create(void*, void*, void* self);
  static void on_script_message(void*, void* result, void* self);
  void focus_changed(bool focused);

  Application& app_;
  WindowOptions options_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::uint64_t generation_ = 0;
  Size last_size_{};
  std::optional<Point> asked_position_;  // a move the window manager has not carried out yet
  bool managed_ = false;                 // mapped, so the window manager has placed it
  bool focused_ = false;
  bool minimized_ = false;
  std::function<bool()> close_handler_;
  std::function<void(bool)> focus_handler_;
  std::function<void(Size)> resize_handler_;
  std::unique_ptr<ContentShape> shape_;
};

}  // namespace tolvo::shell
