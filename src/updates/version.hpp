// Semantic versions (major.minor.patch[-pre-release][+build]) and the rule for which version is offered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvo::updates {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
  std::vector<std::string> build;

  std::string text() const;
};

// Strict: no leading zeros in numbers, no empty identifiers, no "v" prefix.
std::optional<Version> parse_version(std::string_view text);

// Precedence: <0, 0 or >0. Build metadata does not count.
int compare_precedence(const Version& a, const Version& b);

// Only a higher version is offered: never the same one, never a downgrade.
bool is_offered(const Version& candidate, const Version& running);

}  // namespace tolvo::updates
