#include "platform/shell/gtk/page_scripts.hpp"

#include <cstdlib>

namespace tolvo::shell {

std::vector<std::string> leave_page_scripts_unoptimized() {
  // JavaScriptCore reads its options from the environment; the optimizing tier off keeps the one above it off.
  constexpr const char* name = "JSC_useDFGJIT";
  ::setenv(name, "false", 0);
  return {name};
}

}  // namespace tolvo::shell
