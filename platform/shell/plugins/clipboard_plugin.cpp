/*
 * Registers the bridge command that puts a page's text on the clipboard; the handler answers the
 * responder exactly once, on success or failure.
 */
#include "platform/shell/plugins/clipboard_plugin.hpp"

#include "platform/shell/gtk/application.hpp"
#include "platform/shell/gtk/clipboard.hpp"

namespace tolvo::shell {

void register_clipboard_plugin(Application& app) {
  app.bridge().add_plugin_command("plugin:clipboard-manager|write_text", [](const Invocation& call, Responder reply) {
    // A missing key and a value of another type get the same rejection, before the clipboard is
    // touched.
    const auto text = call.payload.find("text");
    if (text == call.payload.end() || !text->is_string()) {
      return reply.reject("invalid args `text` for command `write_text`: expected a text");
    }
    // Plugin commands run on the main thread, where the clipboard lives.
    auto written = write_clipboard_text_now(text->get_ref<const std::string&>());
    if (!written) return reply.reject(written.error());
    reply.resolve(nullptr);
  });
}

}  // namespace tolvo::shell
