// Where the pages come from: the pack built into the program, or (in test builds) a folder on disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/shell/assets/asset_pack.hpp"

namespace tolvo::shell {

struct Asset {
  std::string bytes;
  std::string_view mime_type;
  std::vector<std::string> script_hashes;  // HTML pages only
};

enum class AssetError { not_found, unreadable };

class AssetSource {
 public:
  static AssetSource embedded(std::vector<AssetPack> packs);
  // Only in test builds; production builds serve nothing but the embedded pages.
  static Result<AssetSource, std::string> folder(std::filesystem::path root);

  // `path` is the request path ("/", "/index.html", "/assets/x.js"); "/" means "/index.html".
  Result<Asset, AssetError> load(std::string_view path) const;

 private:
  std::vector<AssetPack> packs_;
  std::filesystem::path root_;
};

// Cleans a request path: "/" becomes "/index.html"; empty segments, "." and ".." are refused.
Result<std::string, AssetError> normalise_asset_path(std::string_view path);

}  // namespace tolvo::shell
