// How far JavaScriptCore compiles the pages' scripts. Its optimizing compiler makes a page's hot code
// faster, but for pages as small as ours making that code cost more processor time than it saved, and the
// code it made stayed in each web process.
#pragma once

#include <string>
#include <vector>

namespace tolvo::shell {

// Web processes started from now on leave out the optimizing compilers (the interpreter and the baseline
// compiler still run the scripts). Call before any thread starts: it sets our environment, which each web
// process starts from. A value already there, a developer's own or one a restart inherited, is kept. Answers
// the names it sets, which other programs we start should not inherit.
std::vector<std::string> leave_page_scripts_unoptimized();

}  // namespace tolvo::shell
