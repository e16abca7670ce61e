/*
 * Turns two environment variables into a loopback route: no port gives none, while a bad port or
 * CA path is an error.
 */
#include "platform/http/test_routing.hpp"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace tolvo::http {

Result<std::optional<LoopbackRouting>, std::string> loopback_routing_from_environment() {
  const char* port_text = std::getenv(test_port_variable);
  if (port_text == nullptr || *port_text == '\0') return std::optional<LoopbackRouting>{};
  std::string_view text(port_text);
  unsigned port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character that is not a digit, so the end check is what refuses
  // "80x"; a leading sign or space fails as well.
  if (ec != std::errc{} || end != text.data() + text.size() || port == 0 || port > 65535) {
    return Err{std::string(test_port_variable) + " is not a port number"};
  }
  const char* ca = std::getenv(test_ca_variable);
  if (ca == nullptr || !std::filesystem::is_regular_file(ca)) {
    return Err{std::string(test_ca_variable) + " does not name a CA file"};
  }
  return std::optional<LoopbackRouting>(LoopbackRouting{"::127.0.0.1:" + std::to_string(port), ca, port});
}

}  // namespace tolvo::http
