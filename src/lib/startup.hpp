// The start-up steps that read the user's files and prepare the diagnostic log, in their order.
#pragma once

#include "platform/paths/app_paths.hpp"
#include "src/config/settings.hpp"

namespace tolvo {

inline constexpr std::string_view lib_target = "tolvo_ondel_lib";

// Logs "Tolvo Dunmo starting" with the version.
void log_starting();

// settings.json read with its recovery rules and normalised; nothing is written.
config::Settings load_settings(const paths::AppPaths& paths);

// With debug logging off an old log folder is deleted whole; then the file output is switched to match.
void prepare_diagnostic_log(const paths::AppPaths& paths, bool debug_log);

}  // namespace tolvo
