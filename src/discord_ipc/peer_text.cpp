/*
 * Pulls two facts out of a peer's JSON reply: its message text, cleaned for display, and whether
 * it names a given event. Each lookup checks the type first, so a reply of another shape gives
 * none or false.
 */
#include "src/discord_ipc/peer_text.hpp"

#include "platform/base/unicode.hpp"

namespace tolvo::discord_ipc {
namespace {

// Works on code points, so the cut can't split a UTF-8 sequence. Filtering comes before the cut:
// 250 characters with 100 controls among them keep all 150 others.
std::string clean_peer_text(const std::string& text) {
  std::u32string kept;
  for (char32_t c : unicode::decode_utf8(text)) {
    if (!unicode::is_control(c) && !unicode::is_format_or_separator(c)) kept.push_back(c);
  }
  return unicode::encode_utf8(unicode::take(kept, PEER_TEXT_MAX_CHARS));
}

}  // namespace

std::optional<std::string> peer_message(const json::Value& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return std::nullopt;
  auto message = data->find("message");
  if (message == data->end() || !message->is_string()) return std::nullopt;
  return clean_peer_text(message->get_ref<const std::string&>());
}

bool reply_event_is(const json::Value& reply, std::string_view event) {
  if (!reply.is_object()) return false;
  auto evt = reply.find("evt");
  return evt != reply.end() && evt->is_string() && evt->get_ref<const std::string&>() == event;
}

}  // namespace tolvo::discord_ipc
