/*
 * Parses, prints and orders semantic versions. parse_version cuts the text from the back, first
 * build metadata, then pre-release, then the three numbers, and returns nothing if a part is
 * malformed. Comparing relies on the forms that parsing enforces, above all numbers without
 * leading zeros. Build metadata is kept for text() but plays no part in the order.
 */
#include "src/updates/version.hpp"

#include <algorithm>

namespace tolvo::updates {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  // Nineteen digits are the limit because the largest such number, 9999999999999999999, still fits
  // in 64 unsigned bits, so the loop below cannot overflow. "0" is valid, "01" is not.
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0') || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_rules) {
  std::vector<std::string> out;
  for (;;) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    // Catches empty text, a leading or trailing dot and two dots in a row.
    if (part.empty()) return std::nullopt;
    const bool allowed = std::all_of(part.begin(), part.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
    if (!allowed) return std::nullopt;
    // "rc.01" is refused under these rules, while "0" and "01a" pass. Build metadata is parsed
    // without them, so "01" is fine there.
    if (numeric_rules && is_digits(part) && part.size() > 1 && part.front() == '0') return std::nullopt;
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    text.remove_prefix(dot + 1);
  }
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

int compare_identifier(const std::string& a, const std::string& b) {
  const bool a_number = is_digits(a);
  const bool b_number = is_digits(b);
  if (a_number && b_number) {
    // Without leading zeros, the longer number is the larger: "9" comes before "10". Equal lengths
    // compare correctly as text, with no conversion that could overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  // A numeric identifier comes before one with letters or hyphens, so "1" is below "alpha".
  if (a_number != b_number) return a_number ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

std::string Version::text() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + join(pre_release);
  if (!build.empty()) out += "+" + join(build);
  return out;
}

std::optional<Version> parse_version(std::string_view text) {
  Version version;
  // Build metadata goes first because it may contain hyphens: in "1.0.0+a-b" the hyphen must not
  // start a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // Only the first hyphen separates; "1.0.0-x-y" has the pre-release "x-y".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = parse_identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    version.pre_release = std::move(*pre);
    text = text.substr(0, dash);
  }
  std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *numbers[i] = *number;
    if (i < 2) text.remove_prefix(dot + 1);
  }
  return version;
}

int compare_precedence(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A pre-release comes before the release it leads to.
  if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
  const auto common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (int order = compare_identifier(a.pre_release[i], b.pre_release[i]); order != 0) return order;
  }
  // When the shared identifiers are equal, the shorter list comes first: 1.0.0-alpha is below
  // 1.0.0-alpha.1.
  if (a.pre_release.size() != b.pre_release.size()) return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
  return 0;
}

bool is_offered(const Version& candidate, const Version& running) {
  // Strictly greater, so the running version is not offered again, nor one that differs only in
  // build metadata.
  return compare_precedence(candidate, running) > 0;
}

}  // namespace tolvo::updates
