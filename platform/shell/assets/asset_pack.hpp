// Files built into the program: each stored gzip-compressed, HTML pages with the hashes of their inline
// scripts. The generated sources define one function per pack that returns its table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tolvo::shell {

struct EmbeddedAsset {
  std::string_view path;        // "/index.html", always with a leading slash
  std::string_view compressed;  // gzip stream
  std::span<const std::string_view> script_hashes;
};

using AssetPack = std::span<const EmbeddedAsset>;

}  // namespace tolvo::shell
