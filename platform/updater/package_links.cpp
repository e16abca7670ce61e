/*
 * Decides whether symbolic links in an unpacked tree stay inside it, by walking each target one
 * part at a time against the links on disk. follow_link does the walk for one target, and
 * check_links_inside runs it for the links it finds under a root. Nothing is cached, so a result
 * holds only for the links on disk at that moment.
 */
#include "platform/updater/package_links.hpp"

#include <deque>

namespace tolvo::archive {
namespace {

namespace fs = std::filesystem;

// As the kernel's own limit on links followed in one lookup.
constexpr int max_links_followed = 40;

}  // namespace

std::vector<std::string_view> name_components(std::string_view name) {
  std::vector<std::string_view> parts;
  while (!name.empty()) {
    const auto slash = name.find('/');
    const auto part = name.substr(0, slash);
    // ".." is kept, because what it means depends on the links before it.
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    name.remove_prefix(slash + 1);
  }
  return parts;
}

LinkEnd follow_link(const fs::path& root, std::string_view from, std::string_view target) {
  if (target.empty() || target.front() == '/') return LinkEnd::outside;
  fs::path at;  // relative to root, links already followed
  for (auto part : name_components(from)) at /= part;
  std::deque<std::string> pending;
  for (auto part : name_components(target)) pending.emplace_back(part);
  int followed = 0;
  // With a/up -> "..", the target "a/up/.." read from the root goes to "a", replaces "up" by "..",
  // climbs to the root, and the last ".." then finds `at` empty: outside.
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {
      if (at.empty()) return LinkEnd::outside;
      at = at.parent_path();
      continue;
    }
    const fs::path next = at / part;
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(root / next, error))) {
      at = next;  // a folder, a file, or nothing yet: read as written
      continue;
    }
    // Forty links may be followed; the next one counts as a loop, which also ends a link to
    // itself.
    if (++followed > max_links_followed) return LinkEnd::loop;
    const auto link = fs::read_symlink(root / next, error).string();
    if (error || link.empty() || link.front() == '/') return LinkEnd::outside;
    const auto parts = name_components(link);
    // The link's parts go before the remaining ones, and `at` stays at the folder holding the
    // link, since its target is relative to that folder.
    pending.insert(pending.begin(), parts.begin(), parts.end());
  }
  return LinkEnd::inside;
}

std::string link_refusal(std::string_view entry, LinkEnd end) {
  const std::string label = "the package entry \"" + std::string(entry) + "\"";
  return end == LinkEnd::loop ? label + " is a link that loops" : label + " links outside the package";
}

Result<void, std::string> check_links_inside(const fs::path& root) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_symlink(error)) continue;
    const auto name = it->path().lexically_relative(root);
    const auto target = fs::read_symlink(it->path(), error);
    if (error) break;
    const auto reached = follow_link(root, name.parent_path().string(), target.string());
    if (reached != LinkEnd::inside) return Err{link_refusal(name.string(), reached)};
  }
  // A failed read ends the loop just as the last entry does, so without this check a partly read
  // tree would pass.
  if (error) return Err{"the unpacked package could not be read back: " + error.message()};
  return Ok{};
}

}  // namespace tolvo::archive
