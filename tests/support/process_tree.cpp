/*
 * Walks the process tree through /proc: the children files of a process's threads give one level,
 * and recursion gives the levels below.
 */
#include "tests/support/process_tree.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvo::process_tree {

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  // With an error code passed, a directory that cannot be opened gives an empty range instead of
  // an exception.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream listed(task.path() / "children");
    for (pid_t child; listed >> child;) children.push_back(child);
  }
  return children;
}

std::vector<pid_t> descendants_of(pid_t pid) {
  std::vector<pid_t> found;
  // If 10 has the child 11 and the sibling 12, the result is 10, 11, 12.
  for (pid_t child : children_of(pid)) {
    found.push_back(child);
    const auto below = descendants_of(child);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

std::string executable_name(pid_t pid) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? std::string() : target.filename().string();
}

}  // namespace tolvo::process_tree
