// Strict JSON reading: one value, surrounded by nothing but whitespace, no key given twice in an object,
// nesting at most 128 levels deep. Messages carry the line and column where the reader stopped.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/json/value.hpp"

namespace tolvo::json {

inline constexpr int max_depth = 128;

Result<Value, std::string> parse_strict(std::string_view text);

}  // namespace tolvo::json
