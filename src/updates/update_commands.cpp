/*
 * Runs the update commands and turns the updater's and installer's error texts into application
 * errors. An install goes through check, download, verify, install and restart in that order, and
 * the first failure ends it. It makes its own check and does not rely on an earlier check_update
 * call.
 */
#include "src/updates/update_commands.hpp"

#include "src/diagnostics/log.hpp"

namespace tolvo::updates {
namespace {

AppError failed(const std::string& why) { return AppError::runtime("update failed: " + why); }

}  // namespace

Result<std::optional<std::string>, AppError> check_update(const UpdateSetup& setup) {
  auto updater = Updater::build(setup.config);
  if (!updater) return Err{failed(updater.error())};
  auto release = updater->check();
  if (!release) return Err{failed(release.error())};
  // An empty release is a normal answer, not an error: nothing newer is offered.
  if (!*release) return std::optional<std::string>();
  return std::optional<std::string>((*release)->version.text());
}

Result<InstallOutcome, AppError> install_update(const UpdateSetup& setup, const ChannelSend& progress) {
  auto updater = Updater::build(setup.config);
  if (!updater) return Err{failed(updater.error())};
  auto checked = updater->check();
  if (!checked) return Err{failed(checked.error())};
  if (!*checked) return InstallOutcome::no_update;
  // Refers into checked, which must therefore outlive the uses of release below.
  const Release& release = **checked;
  diagnostics::info(log_target, "installing update", {diagnostics::text_field("version", release.version.text())});

  // Lives in this call because the callbacks below capture it by reference while the download
  // runs.
  DownloadReporter reporter(progress);
  auto package = updater->download(
      release, [&](std::size_t length, std::optional<std::uint64_t> total) { reporter.on_piece(length, total); },
      [&] { reporter.on_complete(); });
  if (!package) return Err{failed(package.error())};

  // Must come before the installer sees the bytes, so that a refused package is never unpacked. A
  // refusal has its own error kind, which lets callers tell it from a failed transfer.
  if (auto verified = updater->verify(release, *package); !verified) {
    return Err{AppError(ErrorKind::UpdateRejected, std::move(verified).error())};
  }
  if (!setup.make_installer) return Err{failed("no installer is set up")};
  auto installer = setup.make_installer();
  if (auto installed = installer->install(*package); !installed) return Err{failed(installed.error())};
  if (auto restarted = installer->restart(); !restarted) return Err{failed(restarted.error())};
  // Reached only if the restart step returned success without replacing this process.
  return InstallOutcome::restart_requested;
}

}  // namespace tolvo::updates
