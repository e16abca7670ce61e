// A stream of messages to one page, on a channel the page passed as a command argument. Sends may come
// from any thread and arrive in order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/value.hpp"
#include "platform/shell/bridge/page_link.hpp"

namespace tolvo::shell {

// The text form in which the page-side API passes a channel: "__CHANNEL__:<id>".
inline constexpr std::string_view channel_prefix = "__CHANNEL__:";
std::optional<std::uint32_t> parse_channel_id(std::string_view text);

class Channel {
 public:
  Channel(std::shared_ptr<PageLink> link, PageRef page, std::uint32_t id)
      : link_(std::move(link)), page_(std::move(page)), id_(id) {}

  void send(const json::Value& message) const;
  std::uint32_t id() const { return id_; }

 private:
  std::shared_ptr<PageLink> link_;
  PageRef page_;
  std::uint32_t id_;
};

}  // namespace tolvo::shell
