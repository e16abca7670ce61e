// The one answer to one command call. Resolve or reject exactly once, from any thread; the answer reaches
// the page on the main thread. A responder dropped without an answer rejects the call, so a page promise
// never hangs on a handler that forgot to reply.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/json/value.hpp"
#include "platform/shell/bridge/page_link.hpp"

namespace tolvo::shell {

class Responder {
 public:
  Responder(std::shared_ptr<PageLink> link, PageRef page, std::string command, std::uint32_t callback,
            std::uint32_t error);
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  ~Responder();

  void resolve(const json::Value& value);
  // `json` must be JSON text (for records written with their own key order).
  void resolve_json(std::string json);
  void reject(std::string message);

  bool answered() const { return answered_; }

 private:
  bool claim();

  std::shared_ptr<PageLink> link_;
  PageRef page_;
  std::string command_;
  std::uint32_t callback_;
  std::uint32_t error_;
  bool answered_ = false;
};

}  // namespace tolvo::shell
