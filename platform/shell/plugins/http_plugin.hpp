// "plugin:http|*": the pages' fetch, performed natively. A request is checked against the calling window's
// URL scope before anything goes out, and dies with the page that made it.
#pragma once

#include <string>

namespace tolvo::shell {

class Application;

void register_http_plugin(Application& app, std::string user_agent);

}  // namespace tolvo::shell
