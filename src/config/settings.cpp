/*
 * Brings a settings record into its permitted shape and turns it into JSON. Normalising overwrites
 * the capture region, bounds two numbers and rebuilds the alert list, where texts are cleaned
 * before they are checked, so the check sees what will be stored. Nothing is reported back:
 * entries that do not pass are simply absent from the result.
 */
#include "src/config/settings.hpp"

#include <algorithm>
#include <unordered_set>

#include "platform/base/unicode.hpp"

namespace tolvo::config {
namespace {

constexpr std::size_t alert_budget = 25;

bool is_ascii_alnum(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

bool all_of(std::u32string_view text, bool (*ok)(char32_t)) { return std::all_of(text.begin(), text.end(), ok); }

// `value` is the trimmed and cut text, already decoded, so its length counts code points rather
// than bytes. An empty guild id passes, because `all_of` holds for an empty text.
bool valid_alert(const CustomAlert& alert, std::u32string_view value) {
  auto id = unicode::decode_utf8(alert.id);
  auto guild = unicode::decode_utf8(alert.guild_id);
  bool id_ok = id.size() >= 1 && id.size() <= 40 &&
               all_of(id, [](char32_t c) { return is_ascii_alnum(c) || c == U'-' || c == U'_'; });
  bool guild_ok = guild.size() <= 20 && all_of(guild, [](char32_t c) { return c >= U'0' && c <= U'9'; });
  bool value_ok = alert.kind == AlertKind::join
                      ? value.size() >= 3 && value.size() <= 20 &&
                            all_of(value, [](char32_t c) { return is_ascii_alnum(c) || c == U'_'; })
                      : !value.empty() && !std::any_of(value.begin(), value.end(), unicode::is_control);
  return id_ok && guild_ok && value_ok;
}

std::string clean_server(std::string_view server) {
  std::u32string kept;
  for (char32_t c : unicode::trim_white_space(unicode::decode_utf8(server))) {
    // Dropped before the cut, so control characters do not use up the 100 places.
    if (!unicode::is_control(c)) kept.push_back(c);
  }
  return unicode::encode_utf8(unicode::take(kept, 100));
}

std::vector<CustomAlert> normalise_alerts(std::vector<CustomAlert> alerts) {
  std::vector<CustomAlert> kept;
  std::unordered_set<std::string> seen;
  for (auto& alert : alerts) {
    // Counts kept entries, so rejected ones do not use up the budget.
    if (kept.size() == alert_budget) break;
    auto value = unicode::take(unicode::trim_white_space(unicode::decode_utf8(alert.value)), 40);
    alert.value = unicode::encode_utf8(value);
    alert.server = clean_server(alert.server);
    if (!valid_alert(alert, value)) continue;
    // Follows the validity check, so an invalid entry does not claim its id for a later valid one.
    if (!seen.insert(alert.id).second) continue;
    kept.push_back(std::move(alert));
  }
  return kept;
}

}  // namespace

Settings default_settings() { return Settings{}; }

Settings normalise_settings(Settings settings) {
  auto& behaviour = settings.behaviour;
  behaviour.ding_volume = std::min<std::uint8_t>(behaviour.ding_volume, 100);
  behaviour.alerts = normalise_alerts(std::move(behaviour.alerts));
  settings.capture = CaptureSettings{};
  // Zero bypasses the clamp and stays 0, while 200 becomes 1500 and 60000 becomes 30000.
  if (behaviour.dismiss_after_ms != 0) {
    behaviour.dismiss_after_ms = std::clamp<std::uint64_t>(behaviour.dismiss_after_ms, 1500, 30000);
  }
  return settings;
}

std::string serialize_settings(const Settings& settings) { return json::write(settings); }

std::string serialize_settings_pretty(const Settings& settings) {
  return json::write(settings, json::Style::pretty);
}

}  // namespace tolvo::config
