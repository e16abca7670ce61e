/*
 * Turns a request path into page bytes, a MIME type and script hashes. Every load first normalises
 * the path, then reads from the folder if `root_` is set and from the embedded packs otherwise.
 * Both routes report a missing page as `not_found` and one that cannot be read or unpacked as
 * `unreadable`.
 */
#include "platform/shell/assets/asset_source.hpp"

#include <fstream>
#include <sstream>

#include "build_config.hpp"
#include "platform/shell/assets/gzip.hpp"
#include "platform/shell/assets/inline_scripts.hpp"
#include "platform/shell/assets/mime_types.hpp"

namespace tolvo::shell {
namespace {

bool is_html(std::string_view path) { return path.ends_with(".html") || path.ends_with(".htm"); }

}  // namespace

Result<std::string, AssetError> normalise_asset_path(std::string_view path) {
  if (path.empty() || path.front() != '/') return Err(AssetError::not_found);
  std::string clean(path == "/" ? "/index.html" : path);
  // "/docs/" becomes "/docs/index.html", so a trailing slash does not leave an empty last segment.
  if (clean.back() == '/') clean += "index.html";
  std::size_t start = 1;
  while (start <= clean.size()) {
    std::size_t end = clean.find('/', start);
    if (end == std::string::npos) end = clean.size();
    std::string_view segment(clean.data() + start, end - start);
    // Checked segment by segment: "/a/../b" fails at "..", and "/a//b" at the empty piece between
    // the slashes.
    if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos) {
      return Err(AssetError::not_found);
    }
    start = end + 1;
  }
  return clean;
}

AssetSource AssetSource::embedded(std::vector<AssetPack> packs) {
  AssetSource source;
  source.packs_ = std::move(packs);
  return source;
}

Result<AssetSource, std::string> AssetSource::folder(std::filesystem::path root) {
  if (!build::test_build) return Err(std::string("serving pages from a folder exists only in test builds"));
  std::error_code error;
  auto canonical = std::filesystem::canonical(root, error);
  if (error || !std::filesystem::is_directory(canonical)) {
    return Err("the page folder " + root.string() + " does not exist");
  }
  AssetSource source;
  // Stored in canonical form because `load` compares it with canonical file paths; a non-empty
  // `root_` is also what selects folder mode.
  source.root_ = canonical;
  return source;
}

Result<Asset, AssetError> AssetSource::load(std::string_view request_path) const {
  auto path = normalise_asset_path(request_path);
  if (!path) return Err(path.error());
  Asset asset;
  if (!root_.empty()) {
    std::error_code error;
    // The leading slash is cut off because appending an absolute path with `/` would replace
    // `root_` altogether.
    const auto file = std::filesystem::canonical(root_ / path->substr(1), error);
    // A link inside the folder must not lead out of it.
    if (error || !std::filesystem::is_regular_file(file, error) ||
        std::filesystem::relative(file, root_).native().starts_with("..")) {
      return Err(AssetError::not_found);
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (!in && !in.eof()) return Err(AssetError::unreadable);
    asset.bytes = buffer.str();
    // Folder pages can change between loads, so their hashes are computed from the bytes just
    // read; embedded pages carry theirs in the pack.
    if (is_html(*path)) asset.script_hashes = inline_script_hashes(asset.bytes);
  } else {
    const EmbeddedAsset* found = nullptr;
    for (const auto& pack : packs_) {
      for (const auto& entry : pack) {
        if (entry.path == *path) found = &entry;
      }
      // An earlier pack shadows later ones holding the same path.
      if (found) break;
    }
    if (!found) return Err(AssetError::not_found);
    // Unpacked afresh on each load; nothing is cached.
    auto bytes = gzip_decompress(found->compressed);
    if (!bytes) return Err(AssetError::unreadable);
    asset.bytes = std::move(*bytes);
    asset.script_hashes.assign(found->script_hashes.begin(), found->script_hashes.end());
  }
  asset.mime_type = mime_type_for(*path);
  return asset;
}

}  // namespace tolvo::shell
