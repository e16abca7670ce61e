// The switch of the debug log file and the two commands of the Logs page.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.hpp"
#include "platform/opener/opener.hpp"
#include "platform/paths/app_paths.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::diagnostics {

inline constexpr std::string_view target = "tolvo_ondel_lib::diagnostics";

// The log folder's path; it is not created here.
Result<std::filesystem::path, AppError> log_folder(const paths::AppPaths& paths);

// Opens or closes ondel.log of the process; a failure to open is logged and leaves file output off.
void set_debug_log(const paths::AppPaths& paths, bool on);

// Command `diagnostic_log`: the ring as a JSON array, oldest first.
std::string diagnostic_log();

// Command `open_log_folder`: shows the log folder in the file browser.
Result<void, AppError> open_log_folder(const paths::AppPaths& paths, opener::Opener& opener);

}  // namespace tolvo::diagnostics
