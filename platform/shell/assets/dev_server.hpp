// Development builds only: the pages come from the front end's development server on the loopback host,
// still under the app origin, so the bridge, the permissions and the navigation lock stay as they are.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace tolvo::shell {

struct DevServerReply {
  long status = 0;
  std::string content_type;
  std::string bytes;
};

class DevServer {
 public:
  explicit DevServer(int port) : port_(port) {}

  int port() const { return port_; }
  // "http://localhost:<port><path>"; `path` is the request path as the scheme saw it.
  std::string url_for(std::string_view path) const;
  // Blocking GET of one asset. Redirects are not followed; replies over 64 MiB fail.
  Result<DevServerReply, std::string> fetch(std::string_view path) const;

 private:
  int port_;
};

}  // namespace tolvo::shell
