// Unpacks a gzip-compressed tar archive into an empty folder, refusing anything that could reach outside it:
// absolute names, ".." components, links that lead out of the folder (followed link by link, see
// package_links.hpp), and device files, fifos and sockets. Sizes are bounded so a small download cannot fill
// the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/base/result.hpp"

namespace tolvo::archive {

struct ExtractLimits {
  std::uint64_t max_total_bytes = std::uint64_t{2} << 30;
  std::uint64_t max_entries = 200'000;
};

// `into` must be an existing, empty folder. On failure it may hold part of the archive; the caller removes it.
Result<void, std::string> extract_tar_gz(std::span<const std::uint8_t> archive, const std::filesystem::path& into,
                                         const ExtractLimits& limits = {});

// The entry name made relative and clean ("./a//b" gives "a/b"); an error for absolute names and "..".
Result<std::string, std::string> safe_entry_name(std::string_view name);

}  // namespace tolvo::archive
