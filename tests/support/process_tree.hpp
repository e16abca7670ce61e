// The processes under a process, from /proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tolvo::process_tree {

// The direct children of `pid` (those of all its threads); none once it has gone.
std::vector<pid_t> children_of(pid_t pid);
// Every process under `pid`, each before its own children.
std::vector<pid_t> descendants_of(pid_t pid);
// The file name of the executable `pid` runs; empty when it cannot be read.
std::string executable_name(pid_t pid);

}  // namespace tolvo::process_tree
