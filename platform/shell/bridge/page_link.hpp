// The shared handle through which replies, channel messages and events reach the pages from any thread.
// When the bridge goes away the link is cut, and late messages are dropped instead of touching freed
// windows.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/shell/bridge/page_host.hpp"

namespace tolvo::shell {

class PageLink {
 public:
  explicit PageLink(PageHost& host) : host_(&host) {}

  // Runs `script` in `page` on the main thread, in the order of the calls.
  void send(const PageRef& page, std::string script);
  // Runs `work` with the host on the main thread.
  void with_host(std::function<void(PageHost&)> work);
  void cut();

 private:
  std::mutex mutex_;
  PageHost* host_;
};

}  // namespace tolvo::shell
