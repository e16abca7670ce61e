/*
 * Hands work for the pages over to the host's main thread until cut() clears the host pointer,
 * after which calls do nothing.
 */
#include "platform/shell/bridge/page_link.hpp"

namespace tolvo::shell {

void PageLink::send(const PageRef& page, std::string script) {
  with_host([page, script = std::move(script)](PageHost& host) { host.run_script(page, script); });
}

void PageLink::with_host(std::function<void(PageHost&)> work) {
  // The lock is held across dispatch(), so cut() cannot slip in after the check. dispatch() must
  // therefore queue the work and not run it in place: work that calls send() would lock mutex_
  // again.
  std::lock_guard lock(mutex_);
  if (!host_) return;
  PageHost* host = host_;
  host->dispatch([host, work = std::move(work)] { work(*host); });
}

void PageLink::cut() {
  std::lock_guard lock(mutex_);
  host_ = nullptr;
}

}  // namespace tolvo::shell
