#pragma once

#include <string_view>

namespace tolvo::pipeline {

inline constexpr std::string_view pipeline_target = "tolvo_ondel_lib::pipeline";
// Records the Logs page shows to the user.
inline constexpr std::string_view notice_target = "notice";

}  // namespace tolvo::pipeline
