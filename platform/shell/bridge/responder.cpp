/*
 * Carries the single answer to a command call back to its page. resolve(), resolve_json() and
 * reject() all pass through claim(), which lets only the first one send; the destructor rejects if
 * none did.
 */
#include "platform/shell/bridge/responder.hpp"

#include "platform/shell/bridge/page_script.hpp"

namespace tolvo::shell {

Responder::Responder(std::shared_ptr<PageLink> link, PageRef page, std::string command, std::uint32_t callback,
                     std::uint32_t error)
    : link_(std::move(link)), page_(std::move(page)), command_(std::move(command)), callback_(callback),
      error_(error) {}

Responder::Responder(Responder&& other) noexcept
    : link_(std::move(other.link_)), page_(std::move(other.page_)), command_(std::move(other.command_)),
      callback_(other.callback_), error_(other.error_), answered_(other.answered_) {
  // Marks the source as answered, so destroying the emptied object does not send a rejection for a
  // call that the new one now owns.
  other.answered_ = true;
}

Responder::~Responder() {
  if (!answered_ && link_) reject("Command " + command_ + " ended without a reply");
}

bool Responder::claim() {
  if (answered_ || !link_) return false;
  answered_ = true;
  return true;
}

void Responder::resolve(const json::Value& value) { resolve_json(json_text(value)); }

void Responder::resolve_json(std::string json) {
  if (claim()) link_->send(page_, callback_script(callback_, json));
}

void Responder::reject(std::string message) {
  // The message is sent as a JSON string to the error callback, while results go to the other id.
  if (claim()) link_->send(page_, callback_script(error_, json_text(json::Value(std::move(message)))));
}

}  // namespace tolvo::shell
