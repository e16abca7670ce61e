/*
 * Independent start-up steps: a log line naming the running version, the settings loaded with
 * defaults to fall back on, and the log files on disk brought in line with the debug setting.
 */
#include "src/lib/startup.hpp"

#include <system_error>

#include "build_config.hpp"
#include "src/config/store/file_store.hpp"
#include "src/diagnostics/log.hpp"
#include "src/diagnostics/log_commands.hpp"

namespace tolvo {

void log_starting() {
  diagnostics::info(lib_target, "Tolvo Dunmo starting", {diagnostics::display_field("version", build::version)});
}

config::Settings load_settings(const paths::AppPaths& paths) {
  return config::normalise_settings(
      config::load_json_or_default(paths, config::settings_file, config::default_settings()));
}

void prepare_diagnostic_log(const paths::AppPaths& paths, bool debug_log) {
  if (!debug_log) {
    if (auto folder = diagnostics::log_folder(paths)) {
      // With the error code, a folder that cannot be deleted raises no exception and start-up goes
      // on.
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    }
  }
  diagnostics::set_debug_log(paths, debug_log);
}

}  // namespace tolvo
