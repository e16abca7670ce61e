// Tolvo Dunmo's entry point.
#include <cstdio>

#include "build_config.hpp"
#include "platform/paths/app_paths.hpp"
#include "src/diagnostics/log.hpp"
#include "src/lib/panic.hpp"
#include "src/lib/startup.hpp"

int main() {
  tolvo::install_panic_hook();
  tolvo::diagnostics::install_logger();

  tolvo::paths::AppPaths paths{std::string(tolvo::build::identifier)};
  tolvo::log_starting();
  auto settings = tolvo::load_settings(paths);
  tolvo::prepare_diagnostic_log(paths, settings.behaviour.debug_log);

  auto data = paths.data_dir();
  std::fprintf(stderr,
               "Tolvo Dunmo %.*s: settings loaded from %s.\n"
               "This build has no desktop shell yet, so there is no window to open; exiting.\n",
               static_cast<int>(tolvo::build::version.size()), tolvo::build::version.data(),
               data ? data->c_str() : "(no data folder)");
  return 0;
}
