#pragma once

#include <string_view>

namespace tolvo::shell {

// The content type of a served file, by its extension; unknown kinds are plain bytes.
std::string_view mime_type_for(std::string_view path);

}  // namespace tolvo::shell
