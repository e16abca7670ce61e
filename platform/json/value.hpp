// The parsed form of a JSON document. Object keys keep their order so that a value written back out reads
// as it came in.
#pragma once

#include <nlohmann/json.hpp>

namespace tolvo::json {

using Value = nlohmann::ordered_json;

}  // namespace tolvo::json
