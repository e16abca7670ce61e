/*
 * Wraps one GTK top-level window and the WebKit view that fills it. The constructor only stores
 * the options; build() makes the widgets and must run before methods that touch them. GTK and
 * WebKit signals arrive in static handlers that get the Window as their data: these keep the
 * focus, minimized, placement and press state that other methods read, pass focus and size changes
 * to the handlers and the page, and judge navigations. When GTK destroys the window itself,
 * on_destroy() clears the widget pointers before telling the application.
 */
#include "platform/shell/gtk/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/shell/gtk/application.hpp"
#include "platform/shell/gtk/content_shape.hpp"
#include "platform/shell/gtk/monitors.hpp"
#include "platform/shell/security/app_origin.hpp"
#include "platform/shell/security/navigation_policy.hpp"

namespace tolvo::shell {
namespace {

constexpr const char* isolation_world = "tolvo-isolation";
constexpr const char* message_handler = "tolvoIpc";

// A null `world` puts the script among the page's own scripts; a named one runs it in a separate
// world, which shares the document but not the page's JavaScript objects. Either way it is
// injected at document start, ahead of the page's scripts. The manager holds its own reference, so
// ours is dropped.
void add_script(WebKitUserContentManager* content, const std::string& source, WebKitUserContentInjectedFrames frames,
                const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                     nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

bool same_point(Point a, Point b) { return a.x == b.x && a.y == b.y; }

}  // namespace

Window::Window(Application& app, WindowOptions options) : app_(app), options_(std::move(options)) {}

// The handlers are disconnected first, so gtk_widget_destroy() does not call on_destroy() on a
// half-destroyed object, and a Window deleted by its owner does not report itself to the
// application. If GTK destroyed the window earlier, both pointers are already null and nothing is
// done twice.
Window::~Window() {
  shape_.reset();
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void Window::install_page_scripts(WebKitUserContentManager* content) {
  // The signal's detail is the handler's name. Connecting before registering means no message can
  // arrive without a receiver.
  g_signal_connect(content, (std::string("script-message-received::") + message_handler).c_str(),
                   G_CALLBACK(&Window::on_script_message), this);
  // Registered in the isolation world only, so scripts in the page's own world do not find this
  // handler.
  webkit_user_content_manager_register_script_message_handler_in_world(content, message_handler, isolation_world);
  add_script(content, app_.page_bridge_script(options_.label), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, nullptr);
  // This script alone goes into every frame; the bridge and the isolation script stay in the top
  // frame, so embedded frames get neither.
  add_script(content, app_.freeze_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
  add_script(content, app_.isolation_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, isolation_world);
}

// Without a compositor GTK draws its client-side frame solid (a border and padding that stay as the
// resize edges) in the theme's light colours; the window's own colour makes frame and page one surface.
void Window::paint_frame(const std::string& colour) {
  // The provider is added for the whole screen, so the class is what keeps one window's colour off
  // the others: label "main" gives "tolvo-window-main", which only this window carries.
  const std::string style_class = "tolvo-window-" + options_.label;
  const std::string css = "window." + style_class + ", window." + style_class + " decoration { background-color: " + colour +
                          "; }\nwindow." + style_class + ".solid-csd decoration { border-color: " + colour +
                          "; box-shadow: none; }\n";
  GtkCssProvider* provider = gtk_css_provider_new();
  if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr)) {
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window_)), style_class.c_str());
  }
  // The screen keeps its own reference to an added provider, so the style outlasts this release.
  g_object_unref(provider);
}

// Showing the window comes last. The visual has to be chosen before the window is realized, and
// the scripts must be in the content manager before the page starts to load. With `visible` false
// the window is still fully built and its page loads; it then waits for show() or focus().
void Window::build() {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, options_.title.c_str());
  gtk_window_set_default_size(window_, options_.size.width, options_.size.height);
  gtk_window_set_resizable(window_, options_.resizable);
  gtk_window_set_decorated(window_, options_.decorated);
  if (options_.decorated && options_.title_bar == TitleBar::page) {
    // An empty title bar widget: GTK draws the frame itself, with no title text, and the page fills the
    // window and draws its own bar and buttons.
    GtkWidget* bar = gtk_event_box_new();
    gtk_widget_set_size_request(bar, -1, 0);
    gtk_window_set_titlebar(window_, bar);
  }
  if (!options_.background.empty()) paint_frame(options_.background);
  if (options_.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
    // A screen without an RGBA visual gives null; the window then keeps its default visual and
    // cannot show what is behind it.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window_), visual);
    // Otherwise GTK paints the theme's background, which would cover the transparent parts.
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
  }
  gtk_window_set_keep_above(window_, options_.always_on_top);
  gtk_window_set_skip_taskbar_hint(window_, options_.skip_taskbar);
  gtk_window_set_skip_pager_hint(window_, options_.skip_pager);
  gtk_window_set_focus_on_map(window_, options_.focus_on_map);
  gtk_window_set_accept_focus(window_, options_.accept_focus);
  if (options_.all_workspaces) gtk_window_stick(window_);

  GdkGeometry hints{};
  // The mask says which fields of `hints` count. With only min_size set, the maximum fields stay 0
  // and are ignored instead of being read as a maximum of 0.
  int mask = 0;
  if (options_.min_size) {
    hints.min_width = options_.min_size->width;
    hints.min_height = options_.min_size->height;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (options_.max_size) {
    hints.max_width = options_.max_size->width;
    hints.max_height = options_.max_size->height;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window_, nullptr, &hints, static_cast<GdkWindowHints>(mask));

  // Centring wins when both are set. This starting position is not recorded in asked_position_, so
  // on_map() does not ask for it again as it does for one from move().
  if (options_.center) {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  } else if (options_.position) {
    gtk_window_move(window_, options_.position->x, options_.position->y);
  }
  if (options_.maximized) gtk_window_maximize(window_);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_page_scripts(content);
  // A view made beside another takes that view's context and automation state with its process.
  Window* sharing = options_.share_process_with.empty() ? nullptr : app_.window(options_.share_process_with);
  // An empty name, or a label whose window is not found, ends in the second form: a view on the
  // application's own context.
  view_ = sharing ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", sharing->web_view(), "settings",
                                                 app_.settings_, "user-content-manager", content, nullptr))
                  : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.context_, "settings",
                                                 app_.settings_, "user-content-manager", content,
                                                 "is-controlled-by-automation", app_.automated() ? TRUE : FALSE,
                                                 nullptr));
  // The view holds its own reference to the content manager by now.
  g_object_unref(content);
  // Until a page paints, the view shows this colour instead of WebKit's white. A background that
  // gdk_rgba_parse() cannot read leaves the view's default.
  if (options_.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  } else if (GdkRGBA fill; !options_.background.empty() && gdk_rgba_parse(&fill, options_.background.c_str())) {
    webkit_web_view_set_background_color(view_, &fill);
  }
  // The geometry hints bind the window; this also makes the view itself ask GTK's layout for at
  // least that size.
  if (options_.min_size) gtk_widget_set_size_request(GTK_WIDGET(view_), options_.min_size->width, options_.min_size->height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  // The handlers on the window and the view share `this` as their data, which lets the destructor
  // remove them with one call per widget.
  g_signal_connect(window_, "delete-event", G_CALLBACK(&Window::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&Window::on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&Window::on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&Window::on_focus_out), this);
  g_signal_connect(view_, "size-allocate", G_CALLBACK(&Window::on_size_allocate), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&Window::on_window_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&Window::on_configure), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(&Window::on_map), this);
  g_signal_connect(window_, "unmap-event", G_CALLBACK(&Window::on_unmap), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&Window::on_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(&Window::on_button), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&Window::on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&Window::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&Window::on_create), this);

  // Made only now because it is handed the finished Window, with both widgets in place; the
  // destructor and on_destroy() drop it before the widgets go.
  if (options_.shape_without_compositor) shape_ = std::make_unique<ContentShape>(*this);

  gtk_widget_show(GTK_WIDGET(view_));
  load(options_.page);
  if (options_.visible) gtk_widget_show(GTK_WIDGET(window_));
}

void Window::show() { gtk_widget_show(GTK_WIDGET(window_)); }
void Window::hide() { gtk_widget_hide(GTK_WIDGET(window_)); }

// Also brings up a hidden window. Window managers compare the time with the user's last action
// before they give focus; outside an event it is 0, the current time.
void Window::focus() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present_with_time(window_, gtk_get_current_event_time());
}

void Window::minimize() { gtk_window_iconify(window_); }
void Window::unminimize() { gtk_window_deiconify(window_); }

void Window::toggle_maximize() {
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

// Takes the same way as the window's close button: a delete-event follows, so on_delete() and the
// close handler can still keep the window open.
void Window::close() { gtk_window_close(window_); }

bool Window::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
// GTK's state and the one kept from focus events must agree; while one is ahead of the other this
// answers false.
bool Window::is_focused() const { return gtk_window_is_active(window_) && focused_; }
bool Window::is_maximized() const { return gtk_window_is_maximized(window_); }
// Kept from the last window-state event, so it lags behind minimize() until that event arrives.
bool Window::is_minimized() const { return minimized_; }

int Window::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

// An unrealized view has no useful allocation yet, so the size asked for in the options stands in.
Size Window::inner_size() const {
  // What the page gets: the web view's share of the window, without frame or client-side borders.
  if (!gtk_widget_get_realized(GTK_WIDGET(view_))) return options_.size;
  return {gtk_widget_get_allocated_width(GTK_WIDGET(view_)), gtk_widget_get_allocated_height(GTK_WIDGET(view_))};
}

// The frame extents include the window manager's decoration, but need a native window. Before
// there is one, the content size is the best answer.
Size Window::outer_size() const {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!native) return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(native, &frame);
  return {frame.width, frame.height};
}

Point Window::position() const {
  Point point;
  gtk_window_get_position(window_, &point.x, &point.y);
  return point;
}

// After move() the window may not be there yet, so the asked point is answered until on_map(),
// settle_position() or start_dragging() clears it.
Point Window::placed_position() const { return asked_position_ ? *asked_position_ : position(); }

void Window::set_size(Size size) {
  // gtk_window_resize takes the content size, so client-side borders are added on top.
  gtk_window_resize(window_, size.width, size.height);
}
void Window::move(Point position) {
  // Kept until the window is seen at this point, so on_map() can ask again if the window manager
  // maps it elsewhere.
  asked_position_ = position;
  gtk_window_move(window_, position.x, position.y);
  // GTK keeps a hidden window's position for its next map, but sends it only when it differs from the
  // last one GTK itself sent; a window moved since (mapped moves bypass that record) would map where it
  // was. The X window is moved now, so it maps where it was put.
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (native && !gtk_widget_get_mapped(GTK_WIDGET(window_))) gdk_window_move(native, position.x, position.y);
}

// Answers nothing until the window has a native window to locate.
std::optional<MonitorInfo> Window::monitor() const {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!native) return std::nullopt;
  GdkMonitor* found = gdk_display_get_monitor_at_window(gdk_window_get_display(native), native);
  if (!found) return std::nullopt;
  return describe_monitor(found);
}

void Window::set_always_on_top(bool on) { gtk_window_set_keep_above(window_, on); }

void Window::set_all_workspaces(bool on) {
  if (on) {
    gtk_window_stick(window_);
  } else {
    gtk_window_unstick(window_);
  }
}

// An empty region and a null one are opposites here: the empty shape leaves no place that takes
// input, so clicks pass to what lies below, while null removes the shape and the whole window
// takes input again.
void Window::set_ignore_input(bool ignore) {
  if (ignore) {
    cairo_region_t* empty = cairo_region_create();
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), empty);
    cairo_region_destroy(empty);
  } else {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), nullptr);
  }
}

// The page asks for the move from its mousedown handler, after the press has travelled to the web process
// and back; a tap's release may have come meanwhile. A move begun then waits for a release that never
// comes, so the window follows the pointer, and the second tap of a double click goes to the window
// manager instead of the page.
void Window::start_dragging() {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  // on_button() records the press and clears it on release. Without one there is no point or time
  // to start the drag from, so the call does nothing.
  if (!primary_press_ || !native) return;
  // A release already at the server but not yet handled here counts as released.
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(native)));
  GdkModifierType state{};
  gdk_window_get_device_position(native, pointer, nullptr, nullptr, &state);
  if ((state & GDK_BUTTON1_MASK) == 0) return;
  asked_position_.reset();  // the user places the window now
  gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, primary_press_->x_root, primary_press_->y_root,
                             primary_press_->time);
}

void Window::load(std::string_view path) { webkit_web_view_load_uri(view_, app_url(path).c_str()); }

std::string Window::url() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? uri : "";
}

// Runs in the page's own world, since the world name is null. There is no callback, so the
// script's result and its errors are dropped.
void Window::run_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// TRUE stops GTK's default action, which is to destroy the window. Without a handler the answer is
// FALSE, and the destruction then reaches on_destroy().
int Window::on_delete(void*, void*, void* self) {
  auto* window = static_cast<Window*>(self);
  const bool keep = window->close_handler_ && window->close_handler_();
  return keep ? TRUE : FALSE;
}

// Runs when GTK destroys the window, not when ~Window() does. The shape and the view's handlers go
// first, while the view pointer is still set; clearing both pointers then leaves the destructor
// nothing to destroy. The application is told last, when the object no longer points to a widget.
void Window::on_destroy(void*, void* self) {
  auto* window = static_cast<Window*>(self);
  window->shape_.reset();
  g_signal_handlers_disconnect_by_data(window->view_, window);
  window->view_ = nullptr;
  window->window_ = nullptr;
  window->app_.window_destroyed(window->options_.label);
}

int Window::on_focus_in(void*, void*, void* self) {
  static_cast<Window*>(self)->focus_changed(true);
  // FALSE lets GTK's own focus handling run as well; TRUE would end the event here.
  return FALSE;
}

int Window::on_focus_out(void*, void*, void* self) {
  static_cast<Window*>(self)->focus_changed(false);
  return FALSE;
}

// A repeated event with the same state is dropped, so the handler and the page hear of each change
// once. focused_ is set before they are told, so code they call reads the new value.
void Window::focus_changed(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  if (focus_handler_) focus_handler_(focused);
  app_.bridge().emit_to(options_.label, "shell://focus-changed", json::Value(focused));
}

void Window::on_size_allocate(void*, void* allocation, void* self) {
  auto* window = static_cast<Window*>(self);
  const auto* area = static_cast<GtkAllocation*>(allocation);
  const Size size{area->width, area->height};
  // GTK allocates on layout passes that change nothing too. Two allocations of 800 x 600 in a row
  // give one report, and a following 800 x 601 gives another.
  if (size.width != window->last_size_.width || size.height != window->last_size_.height) {
    window->last_size_ = size;
    if (window->resize_handler_) window->resize_handler_(size);
    window->app_.bridge().emit_to(window->options_.label, "shell://resized",
                                  json::Value{{"width", size.width}, {"height", size.height}});
  }
}

int Window::on_window_state(void*, void* event, void* self) {
  const auto* state = static_cast<GdkEventWindowState*>(event);
  // Reads the whole new state, not just the changed bits, so each state event brings the flag up
  // to date.
  static_cast<Window*>(self)->minimized_ = (state->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

int Window::on_configure(void*, void*, void* self) {
  auto* window = static_cast<Window*>(self);
  // Before the map the window manager has not placed the window yet: it may still put it elsewhere.
  if (window->managed_) window->settle_position();
  return FALSE;
}

// A window manager places a window that maps by its own rules (openbox keeps it wholly on the screen, so a
// card asked 8 pixels above the top edge maps at the edge), but honours a move of a mapped window.
int Window::on_map(void*, void*, void* self) {
  auto* window = static_cast<Window*>(self);
  // From here on configure events may settle the asked position, until on_unmap() ends that.
  window->managed_ = true;
  // Asked for (100, -8) but mapped at (100, 0), the points differ: the move is sent again, now
  // that the window is mapped, and the asked point stays until a configure event shows the window
  // there. If the window is already in place, or nothing was asked, the record is cleared.
  if (const auto asked = window->asked_position_; asked && !same_point(window->position(), *asked)) {
    gtk_window_move(window->window_, asked->x, asked->y);
  } else {
    window->asked_position_.reset();
  }
  return FALSE;
}

int Window::on_button(void*, void* event, void* self) {
  const auto* button = static_cast<GdkEventButton*>(event);
  if (button->button != GDK_BUTTON_PRIMARY) return FALSE;
  auto* window = static_cast<Window*>(self);
  if (button->type == GDK_BUTTON_PRESS) {
    // Root coordinates are relative to the screen, not the window, as the window manager's move
    // needs them. The extra double-click event has a type of its own and matches neither branch,
    // so it does not replace the press.
    window->primary_press_ = Press{button->time, static_cast<int>(button->x_root), static_cast<int>(button->y_root)};
  } else if (button->type == GDK_BUTTON_RELEASE) {
    window->primary_press_.reset();
  }
  return FALSE;  // the page gets every press and release
}

int Window::on_unmap(void*, void*, void* self) {
  // A point asked for while the window is hidden must last until the next on_map(), so configure
  // events stop settling it.
  static_cast<Window*>(self)->managed_ = false;
  return FALSE;
}

void Window::settle_position() {
  // Only an exact match clears the record: one pixel off, and placed_position() goes on answering
  // the asked point.
  if (asked_position_ && same_point(position(), *asked_position_)) asked_position_.reset();
}

void Window::on_load_changed(void*, int event, void* self) {
  // Counts documents, not load events: started, redirected and finished are passed over, so one
  // page load adds 1, and a reload of the same address also gets a new number.
  if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<Window*>(self)->generation_;
}

int Window::on_decide_policy(void*, void* decision, int type, void* self) {
  auto* window = static_cast<Window*>(self);
  // FALSE leaves other decisions, such as those about responses, to WebKit. TRUE at the end says
  // the decision is settled, so each verdict below has to call use or ignore.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A request without an address is judged as empty text by the same policy.
  const std::string url = uri ? uri : "";
  switch (decide_navigation(url, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
    case NavigationVerdict::allow:
      webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
      break;
    case NavigationVerdict::open_in_browser:
      // The view stays on its page while the address goes to the browser.
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      window->app_.open_in_browser(url);
      break;
    case NavigationVerdict::refuse:
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      window->app_.warn("refused navigation to " + url);
      break;
  }
  return TRUE;
}

void* Window::on_create(void*, void*, void*) {
  return nullptr;  // app pages never open windows of their own
}

void Window::on_script_message(void*, void* result, void* self) {
  auto* window = static_cast<Window*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
  // Messages are expected as text; numbers, objects and other values are dropped without an
  // answer.
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  // The text is freed right after this call, so nothing may hold on to the pointer. The Window
  // goes along to tell the application which page sent it.
  window->app_.page_message(*window, text);
  g_free(text);
}

}  // namespace tolvo::shell
