// Installs a verified package over the program and restarts into it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/base/result.hpp"
#include "platform/updater/install_tree.hpp"

namespace tolvo::updates {

class Installer {
 public:
  virtual ~Installer() = default;
  virtual Result<void, std::string> install(std::span<const std::uint8_t> package) = 0;
  // Starts the installed version in place of this process. Returns only when that failed, or when a
  // test's restart step only records the request.
  virtual Result<void, std::string> restart() = 0;
};

// Unpacks a .tar.gz of the whole install tree beside it and swaps it in (see install_tree.hpp). The old
// tree is kept until the new version has started, and swapped back when it could not be started.
class TreeInstaller final : public Installer {
 public:
  using Locate = std::function<Result<install::InstallTree, std::string>()>;
  // Gives an error text when the executable could not be started; may also just record the request.
  using Exec = std::function<Result<void, std::string>(const std::filesystem::path& executable)>;

  TreeInstaller(Locate locate, Exec exec) : locate_(std::move(locate)), exec_(std::move(exec)) {}
  // The running program's own tree, restarted with exec.
  static TreeInstaller for_running_program();

  Result<void, std::string> install(std::span<const std::uint8_t> package) override;
  Result<void, std::string> restart() override;

 private:
  struct Swapped {
    install::InstallTree tree;
    std::filesystem::path previous;  // the old tree, kept for a swap back
  };

  Locate locate_;
  Exec exec_;
  std::optional<Swapped> swapped_;
};

}  // namespace tolvo::updates
