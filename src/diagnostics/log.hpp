// The process's logging: one level filter (Info, never raised), one line format, one sink (the in-memory
// ring and, while debug logging is on, ondel.log). Records logged before the logger is installed are lost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvo::diagnostics {

enum class Level { Error, Warn, Info, Debug, Trace };
std::string_view level_name(Level level);

// One named value appended to a record's message as " name=value".
struct LogField {
  std::string name;
  std::string rendered;
};
// A text, written quoted and escaped: code="E_RUNTIME".
LogField text_field(std::string_view name, std::string_view value);
// A value written as it displays, without quotes: version=1.0.11.
LogField display_field(std::string_view name, std::string_view value);
LogField number_field(std::string_view name, long long value);
LogField bool_field(std::string_view name, bool value);

// A text in double quotes with quotes, backslashes and control characters escaped.
std::string debug_quote(std::string_view text);

struct LogRecord {
  Level level;
  std::string target;
  std::string message;
  std::vector<LogField> fields;
};

// Debug and trace records are dropped before they are formatted.
bool passes_filter(Level level);

// Installs the filter, format and sink; from here on records are kept.
void install_logger();
bool logger_installed();

void log(Level level, std::string_view target, std::string message, std::vector<LogField> fields = {});
inline void info(std::string_view target, std::string message, std::vector<LogField> fields = {}) {
  log(Level::Info, target, std::move(message), std::move(fields));
}
inline void warn(std::string_view target, std::string message, std::vector<LogField> fields = {}) {
  log(Level::Warn, target, std::move(message), std::move(fields));
}
inline void error(std::string_view target, std::string message, std::vector<LogField> fields = {}) {
  log(Level::Error, target, std::move(message), std::move(fields));
}

}  // namespace tolvo::diagnostics
