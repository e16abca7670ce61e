/*
 * Gathers the values compiled into the program into the updater's configuration and pairs them
 * with a factory for installers.
 */
#include "src/updates/build_settings.hpp"

#include <cstdlib>

#include "build_config.hpp"

namespace tolvo::updates {

UpdaterConfig updater_config_from_build() {
  UpdaterConfig config;
  config.endpoint = std::string(build::update_endpoint);
  config.public_key = std::string(build::update_public_key);
  config.running_version = std::string(build::version);
  config.user_agent = std::string(build::product_name) + "/" + std::string(build::version);
  if constexpr (build::test_build) {
    // A variable set to empty text counts as unset, so the built-in key stays.
    if (const char* key = std::getenv(test_public_key_variable); key != nullptr && *key != '\0') config.public_key = key;
  }
  return config;
}

UpdateSetup update_setup_for_running_program() {
  // Cleaning up is optional: if the install tree cannot be located, the setup is still returned.
  if (auto tree = install::running_install_tree()) install::remove_leftover_trees(*tree);
  return {updater_config_from_build(),
          [] { return std::make_unique<TreeInstaller>(TreeInstaller::for_running_program()); }};
}

}  // namespace tolvo::updates
