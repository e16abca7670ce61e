#pragma once

#include <cstdint>
#include <string>

namespace tolvo::shell {

// One loaded document of one window. A reply for a document that has since been replaced is dropped, so
// a reload never receives answers meant for the page before it.
struct PageRef {
  std::string label;
  std::uint64_t generation = 0;
};

}  // namespace tolvo::shell
