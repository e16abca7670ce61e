/*
 * Registers one command that checks the address in stages and passes it to the supplied callback.
 * The https test comes before the scope test, so a scope entry for another scheme cannot let it
 * through. The handler keeps a reference to the application, which must outlive it.
 */
#include "platform/shell/plugins/opener_plugin.hpp"

#include "platform/shell/gtk/application.hpp"
#include "platform/shell/security/url_parts.hpp"

namespace tolvo::shell {

void register_opener_plugin(Application& app, std::function<void(const std::string& url)> open_in_browser) {
  constexpr const char* command = "plugin:opener|open_url";
  app.bridge().add_plugin_command(command, [&app, open_in_browser](const Invocation& call, Responder reply) {
    const auto url = call.payload.find("url");
    if (url == call.payload.end() || !url->is_string()) {
      return reply.reject("invalid args `url` for command `open_url`: expected an address");
    }
    const std::string& text = url->get_ref<const std::string&>();
    const auto parts = parse_url(text);
    if (!parts || parts->scheme != "https" || parts->host.empty()) {
      return reply.reject("only https addresses can be opened in the browser");
    }
    if (!app.bridge().permissions().allows_url(command, call.page.label, text)) {
      return reply.reject("url not allowed on the configured scope: " + text);
    }
    if (!open_in_browser) return reply.reject("this shell has no browser to open addresses with");
    // The callback returns nothing, so the page's success reply means the address was handed over,
    // not that a browser opened.
    open_in_browser(text);
    reply.resolve(nullptr);
  });
}

}  // namespace tolvo::shell
