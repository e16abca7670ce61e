/*
 * Replaces the installed tree with an unpacked package, then starts the new program. install
 * records what it swapped, and restart needs that record both to find the executable and to undo
 * the swap.
 */
#include "src/updates/installer.hpp"

#include "platform/updater/archive_extract.hpp"

namespace tolvo::updates {

TreeInstaller TreeInstaller::for_running_program() {
  return TreeInstaller(install::running_install_tree, [](const std::filesystem::path& executable) -> Result<void, std::string> {
    return Err{install::exec_replacing_process(executable)};
  });
}

Result<void, std::string> TreeInstaller::install(std::span<const std::uint8_t> package) {
  auto tree = locate_();
  if (!tree) return Err{std::move(tree).error()};
  auto staged = install::make_staging_folder(*tree);
  if (!staged) return Err{std::move(staged).error()};
  // Both steps share one result, so a failure in either reaches the same cleanup of the staging
  // folder.
  auto done = [&]() -> Result<void, std::string> {
    if (auto unpacked = archive::extract_tar_gz(package, *staged); !unpacked) return unpacked;
    return install::swap_in(*tree, *staged);
  }();
  if (!done) {
    // With an error code, a failed removal does not throw and the first error is still returned.
    std::error_code ignored;
    std::filesystem::remove_all(*staged, ignored);
    return done;
  }
  // After the swap the staging path holds the old tree, hence its use as the previous one.
  swapped_ = Swapped{std::move(*tree), std::move(*staged)};
  return Ok{};
}

Result<void, std::string> TreeInstaller::restart() {
  if (!swapped_) return Err{std::string("nothing was installed to restart into")};
  auto started = exec_(swapped_->tree.folder / swapped_->tree.executable);
  if (started) return started;
  auto restored = install::swap_back(swapped_->tree, swapped_->previous);
  // The record is dropped even if swapping back failed, so a second restart cannot swap again.
  swapped_.reset();
  if (!restored) return Err{started.error() + "; " + restored.error()};
  return Err{started.error() + "; the previous version was put back"};
}

}  // namespace tolvo::updates
