// Fatal failures: one error record with target "ondel::panic", then the process aborts. No clean-up runs.
#pragma once

#include <optional>
#include <source_location>
#include <string_view>

namespace tolvo {

struct PanicLocation {
  std::string_view file;
  unsigned line = 0;
  unsigned column = 0;
};

// Writes the record "panicked at file:line:column" (":\n" and the text when there is one). Does nothing
// before the logger is installed.
void log_panic(const PanicLocation& where, std::optional<std::string_view> text);

// Logs through log_panic and aborts.
[[noreturn]] void fatal(std::string_view text, std::source_location where = std::source_location::current());

// Routes std::terminate (an uncaught exception, a broken noexcept) through log_panic before aborting.
void install_panic_hook();

}  // namespace tolvo
