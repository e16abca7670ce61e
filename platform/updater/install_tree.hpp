// Where this program is installed, and how a new tree replaces it.
//
// The install folder is the parent of the folder that holds the running executable: for
// /opt/tolvo-dunmo/bin/tolvo-dunmo (as /proc/self/exe names it) it is /opt/tolvo-dunmo. An update package
// is the whole tree of that folder, with the executable at the same place inside (bin/tolvo-dunmo). The new
// tree is unpacked into a hidden folder beside the install folder, so both are on one file system, and the
// two are exchanged with one rename. The old tree stays in the hidden folder until the new version has
// started: if it cannot start, the two are exchanged back. The version that starts removes what is left.
//
// Only a tree the user owns can update itself: an executable outside a "bin" folder (a build tree), or one
// under a system prefix or in a folder the user cannot write (a system package), is refused.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/result.hpp"

namespace tolvo::install {

struct InstallTree {
  std::filesystem::path folder;      // the install folder
  std::filesystem::path executable;  // relative to `folder`, e.g. bin/tolvo-dunmo
};

// From the executable's path. Fails for the cases above.
Result<InstallTree, std::string> install_tree_of(const std::filesystem::path& executable);
// From /proc/self/exe.
Result<InstallTree, std::string> running_install_tree();

// A fresh empty hidden folder beside the install folder.
Result<std::filesystem::path, std::string> make_staging_folder(const InstallTree& tree);

// Checks that `staged` holds the executable as a regular executable file, then exchanges `staged` and the
// install folder atomically; the old tree is then at `staged`. On failure the install folder is as it was.
Result<void, std::string> swap_in(const InstallTree& tree, const std::filesystem::path& staged);

// Undoes swap_in: the old tree goes back into the install folder and the new one (then at `staged`) is removed.
Result<void, std::string> swap_back(const InstallTree& tree, const std::filesystem::path& staged);

// Removes the hidden folders beside the install folder that an update left: unpacked trees that were never
// swapped in, and old trees kept for a swap back. Only for the one running instance, never while it updates.
void remove_leftover_trees(const InstallTree& tree);

// Replaces the process with `executable`, keeping this process's arguments after the first. Returns only
// when that failed.
std::string exec_replacing_process(const std::filesystem::path& executable);

}  // namespace tolvo::install
