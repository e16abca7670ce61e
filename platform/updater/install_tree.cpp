/*
 * Finds the folder tree the running program belongs to and replaces it by exchanging two folders
 * in one rename. install_tree_of yields the tree that the other steps take, make_staging_folder
 * gives an empty sibling to unpack into, and swap_in exchanges the two. If exec_replacing_process
 * then returns, the new program did not start and swap_back can restore the old tree. No state is
 * kept between calls: the caller carries the tree and the staging path, and a shared name prefix
 * lets remove_leftover_trees find folders of earlier runs.
 */
#include "platform/updater/install_tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace tolvo::install {
namespace {

namespace fs = std::filesystem;

// Folders that belong to the system's package manager, never to one program.
constexpr std::array<std::string_view, 6> system_prefixes = {"/", "/usr", "/usr/local", "/opt", "/bin", "/snap"};

std::string random_suffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> hex(0, 15);
  std::string out;
  // Twelve hex digits carry 48 random bits, so two staging folders hardly ever draw the same name.
  for (int i = 0; i < 12; ++i) out += "0123456789abcdef"[hex(device)];
  return out;
}

std::string errno_text(int error) { return std::string(strerror(error)); }

// ".tolvo-dunmo.update-", followed by the random suffix.
std::string staging_prefix(const InstallTree& tree) { return "." + tree.folder.filename().string() + ".update-"; }

Result<void, std::string> exchange(const fs::path& a, const fs::path& b) {
  // Both paths must exist and lie on one file system. The kernel swaps the names in one step, so
  // at no moment is the install folder missing.
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return Err{errno_text(errno)};
  return Ok{};
}

}  // namespace

Result<InstallTree, std::string> install_tree_of(const fs::path& executable) {
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin") {
    return Err{"this copy at " + executable.string() + " is not an installed tree (its folder is not \"bin\")"};
  }
  const fs::path folder = bin.parent_path();
  for (auto prefix : system_prefixes) {
    // Whole paths are compared, not beginnings: /usr/bin/tool gives /usr and is refused, while
    // /opt/tool/bin/tool gives /opt/tool and passes.
    if (folder == fs::path(prefix)) {
      return Err{"this copy is installed by the system under " + folder.string() + "; update it with the system's package manager"};
    }
  }
  // The staging folder is made in the parent and the exchange renames entries there, so write
  // access to the install folder alone is not enough.
  if (::access(folder.c_str(), W_OK) != 0 || ::access(folder.parent_path().c_str(), W_OK) != 0) {
    return Err{"the install folder " + folder.string() + " or its parent cannot be written"};
  }
  return InstallTree{folder, fs::path("bin") / executable.filename()};
}

Result<InstallTree, std::string> running_install_tree() {
  std::error_code error;
  // Must be read before swap_in: the kernel's link follows the running file, which lies in the
  // hidden folder after the exchange.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return Err{"the running executable cannot be found: " + error.message()};
  return install_tree_of(executable);
}

Result<fs::path, std::string> make_staging_folder(const InstallTree& tree) {
  const fs::path staged = tree.folder.parent_path() / (staging_prefix(tree) + random_suffix());
  // mkdir fails on a name that already exists, so an older folder is never reused.
  if (::mkdir(staged.c_str(), 0755) != 0) {
    return Err{"the update folder " + staged.string() + " cannot be made: " + errno_text(errno)};
  }
  return staged;
}

Result<void, std::string> swap_in(const InstallTree& tree, const fs::path& staged) {
  const fs::path new_executable = staged / tree.executable;
  std::error_code error;
  // symlink_status does not follow links, so a package whose program is itself a symbolic link is
  // refused.
  const auto status = fs::symlink_status(new_executable, error);
  if (error || !fs::is_regular_file(status) || ::access(new_executable.c_str(), X_OK) != 0) {
    return Err{"the package does not contain the program at " + tree.executable.string()};
  }
  ::sync();
  if (auto swapped = exchange(staged, tree.folder); !swapped) {
    return Err{"the new version could not be moved into place: " + swapped.error()};
  }
  return Ok{};
}

Result<void, std::string> swap_back(const InstallTree& tree, const fs::path& staged) {
  if (auto swapped = exchange(staged, tree.folder); !swapped) {
    return Err{"the previous version could not be put back from " + staged.string() + ": " + swapped.error()};
  }
  std::error_code ignored;
  fs::remove_all(staged, ignored);
  return Ok{};
}

void remove_leftover_trees(const InstallTree& tree) {
  const auto prefix = staging_prefix(tree);
  // Names are collected first so that the parent folder is not changed while it is being read.
  std::vector<fs::path> leftovers;
  std::error_code error;
  for (fs::directory_iterator it(tree.folder.parent_path(), error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with(prefix)) leftovers.push_back(it->path());
  }
  // What cannot be removed now is tried again at the next start.
  for (const auto& leftover : leftovers) fs::remove_all(leftover, error);
}

std::string exec_replacing_process(const fs::path& executable) {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < raw.size();) {
    // Each argument ends with a NUL, and empty ones are kept: "a", NUL, NUL, "b", NUL gives "a",
    // "" and "b".
    const auto end = raw.find('\0', start);
    arguments.emplace_back(raw.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (arguments.empty()) arguments.emplace_back();
  arguments[0] = executable.string();
  std::vector<char*> argv;
  // Pointers are taken once the list is complete, since growing it could move the strings.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  return "the new version could not be started: " + errno_text(errno);
}

}  // namespace tolvo::install
