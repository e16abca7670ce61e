// How much memory a web process may keep before WebKit gives some back. WebKit's own marks are fractions of
// the machine's memory (at most 3 GB), which pages as small as ours never reach, so a web process kept the
// pages its allocator had freed and its stale caches.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/base/result.hpp"

typedef struct _WebKitMemoryPressureSettings WebKitMemoryPressureSettings;

namespace tolvo::shell {

struct PageMemoryMarks {
  // Above this much of its own memory (anonymous and heap pages), a web process gives back its caches'
  // unused entries and the free pages its allocator holds.
  unsigned caches_above_mb = 0;
  // Above this much, it also collects its garbage and drops compiled code, which costs it processor time
  // afterwards to compile again.
  unsigned everything_above_mb = 0;
  // How often each web process looks; WebKit's default is 30 s.
  std::chrono::seconds every{30};
};

struct FreeMemoryPressureSettings {
  void operator()(WebKitMemoryPressureSettings* settings) const;
};
using MemoryPressureSettings = std::unique_ptr<WebKitMemoryPressureSettings, FreeMemoryPressureSettings>;

// WebKit's settings for these marks (never killing a process); an error names a mark out of order.
Result<MemoryPressureSettings, std::string> memory_pressure_settings(const PageMemoryMarks& marks);

}  // namespace tolvo::shell
