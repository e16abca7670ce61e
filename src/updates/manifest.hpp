// The release manifest that the update endpoint serves:
//   {"version": "1.0.12", "notes": "...", "pub_date": "2026-01-02T03:04:05Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 of the .minisig file>"}}}
// "notes" and "pub_date" are optional; only this system's platform entry is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "src/updates/version.hpp"

namespace tolvo::updates {

inline constexpr std::string_view this_platform = "linux-x86_64";

struct Release {
  Version version;
  std::string url;
  std::string signature;  // base64 of the signature file
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
};

// The release for `platform`, or why the manifest cannot be used.
Result<Release, std::string> parse_manifest(std::string_view json_text, std::string_view platform);

}  // namespace tolvo::updates
