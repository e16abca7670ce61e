/*
 * Joins the process's log with the app's paths, JSON output and the file browser. The file switch
 * and the folder command both find the folder through log_folder, which turns a missing one into
 * an AppError.
 */
#include "src/diagnostics/log_commands.hpp"

#include "src/diagnostics/diagnostic_log.hpp"
#include "src/diagnostics/log.hpp"

namespace tolvo::diagnostics {

Result<std::filesystem::path, AppError> log_folder(const paths::AppPaths& paths) {
  auto dir = paths.log_dir();
  if (!dir) return Err{AppError::runtime("no log folder: " + dir.error())};
  return *dir;
}

void set_debug_log(const paths::AppPaths& paths, bool on) {
  auto failure = process_log().switch_file(on, [&] { return log_folder(paths); });
  // By now switch_file has released its lock and turned file output off, so this warning goes to
  // the ring alone.
  if (failure) warn(target, "debug log could not open: " + fmt_app_error(*failure));
}

std::string diagnostic_log() { return json::write(process_log().records()); }

Result<void, AppError> open_log_folder(const paths::AppPaths& paths, opener::Opener& opener) {
  // Switching the file on is what creates the folder, so with it off there may be nothing to show.
  if (!process_log().file_enabled()) return Err{AppError::runtime("debug log is off")};
  auto dir = log_folder(paths);
  if (!dir) return Err{std::move(dir).error()};
  auto opened = opener.open_path(*dir);
  if (!opened) return Err{AppError::runtime(opened.error())};
  return Ok{};
}

}  // namespace tolvo::diagnostics
