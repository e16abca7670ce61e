// "plugin:opener|open_url": hands an https address to the system browser. Every other scheme is refused,
// since a page must not start local handlers (file:, mailto:, javascript:, custom schemes).
#pragma once

#include <functional>
#include <string>

namespace tolvo::shell {

class Application;

void register_opener_plugin(Application& app, std::function<void(const std::string& url)> open_in_browser);

}  // namespace tolvo::shell
