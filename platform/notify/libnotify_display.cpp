#include "platform/notify/libnotify_display.hpp"

#include <libnotify/notify.h>

#include <cstring>
#include <memory>

namespace tolvo::notify {
namespace {

struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

bool server_reads_body_markup() {
  GList* caps = notify_get_server_caps();
  bool found = false;
  for (GList* it = caps; it != nullptr; it = it->next) {
    if (std::strcmp(static_cast<const char*>(it->data), "body-markup") == 0) found = true;
  }
  g_list_free_full(caps, g_free);
  return found;
}

// libnotify's connection to the server lives as long as the process, and its signal handlers run in the
// main context that was the thread's default when the connection was made. This one belongs to the
// showing thread alone, so those handlers never run on the desktop's main loop beside a show.
GMainContext* libnotify_context() {
  static GMainContext* const context = g_main_context_new();
  return context;
}

// Makes libnotify's context the thread's default for one show.
class ContextScope {
 public:
  explicit ContextScope(GMainContext* context) : context_(context) {
    g_main_context_push_thread_default(context_);
    // News that arrived since the last show first, such as a restarted server's new owner of the name.
    drain();
  }
  ~ContextScope() {
    drain();
    g_main_context_pop_thread_default(context_);
  }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  void drain() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
  }

  GMainContext* context_;
};

}  // namespace

Result<void, std::string> LibnotifyDisplay::show(const Notification& notification) {
  ContextScope scope(libnotify_context());
  if (!notify_is_initted() && !notify_init(app_name_.c_str())) {
    return Err{std::string("the notification library could not start")};
  }
  // D-Bus carries only valid UTF-8; a bad sequence would make libnotify drop the call with a critical.
  std::unique_ptr<gchar, GFree> title(g_utf8_make_valid(notification.title.c_str(), -1));
  std::unique_ptr<gchar, GFree> body;
  if (notification.body) {
    std::unique_ptr<gchar, GFree> text(g_utf8_make_valid(notification.body->c_str(), -1));
    body.reset(server_reads_body_markup() ? g_markup_escape_text(text.get(), -1) : text.release());
  }
  std::unique_ptr<NotifyNotification, ObjectUnref> shown(notify_notification_new(title.get(), body.get(), nullptr));
  GError* error = nullptr;
  if (!notify_notification_show(shown.get(), &error)) {
    std::string message = error != nullptr ? error->message : "the notification server refused it";
    if (error != nullptr) g_error_free(error);
    return Err{std::move(message)};
  }
  return Ok{};
}

}  // namespace tolvo::notify
