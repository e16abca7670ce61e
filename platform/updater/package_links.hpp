// Where the links of a package being unpacked really lead. A link is followed through the links already on
// disk, so a chain ("a/up -> ..", then "out -> a/up/..") is judged by where it ends, not by its text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::archive {

// The parts of a relative name, without empty and "." parts ("./a//b" gives "a", "b").
std::vector<std::string_view> name_components(std::string_view name);

enum class LinkEnd { inside, outside, loop };

// Where `target`, read from the folder `from` (a clean name relative to `root`), ends after following every
// link under `root` on its way. Absolute targets always end outside. `root` must hold no links in its own path.
LinkEnd follow_link(const std::filesystem::path& root, std::string_view from, std::string_view target);

// Follows every symbolic link under `root`; the error names the first one that leads outside or loops.
Result<void, std::string> check_links_inside(const std::filesystem::path& root);

// The error text for a link entry that does not end inside.
std::string link_refusal(std::string_view entry, LinkEnd end);

}  // namespace tolvo::archive
