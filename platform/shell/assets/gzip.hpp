// gzip streams for the embedded page assets: packed at build time, unpacked when a page asks for a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::shell {

std::vector<std::uint8_t> gzip_compress(std::string_view data);
Result<std::string, std::string> gzip_decompress(std::string_view compressed);

}  // namespace tolvo::shell
