// The work of check_update and install_update: each call builds its own updater and makes its own check.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/result.hpp"
#include "src/error/app_error.hpp"
#include "src/updates/download_event.hpp"
#include "src/updates/installer.hpp"
#include "src/updates/updater.hpp"

namespace tolvo::updates {

struct UpdateSetup {
  UpdaterConfig config;
  // One installer per install, so calls running at once share nothing.
  std::function<std::unique_ptr<Installer>()> make_installer;
};

// The offered version's text, or none.
Result<std::optional<std::string>, AppError> check_update(const UpdateSetup& setup);

enum class InstallOutcome {
  no_update,
  restart_requested,  // only seen when the restart step returns without replacing the process
};

Result<InstallOutcome, AppError> install_update(const UpdateSetup& setup, const ChannelSend& progress);

}  // namespace tolvo::updates
