/*
 * Turns a log call into one line of text for the process's sink. log() checks the installed flag
 * and the level before it builds and formats a record, so a dropped record costs little there. The
 * field helpers render their values earlier, at the call site, and that work is done even for
 * records that are dropped.
 */
#include "src/diagnostics/log.hpp"

#include <atomic>
#include <cstdio>

#include "src/diagnostics/diagnostic_log.hpp"
#include "src/diagnostics/log_line.hpp"

namespace tolvo::diagnostics {
namespace {

std::atomic<bool> installed{false};

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  // Reached only by a value outside the enumerators.
  return "INFO";
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  // Unsigned matters: where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the
  // test below 0x20 and be escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
          out += escaped;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += '"';
  return out;
}

LogField text_field(std::string_view name, std::string_view value) {
  return {std::string(name), debug_quote(value)};
}
// The value goes in unescaped, so a space inside it looks like the start of another field.
LogField display_field(std::string_view name, std::string_view value) {
  return {std::string(name), std::string(value)};
}
LogField number_field(std::string_view name, long long value) {
  return {std::string(name), std::to_string(value)};
}
LogField bool_field(std::string_view name, bool value) {
  return {std::string(name), value ? "true" : "false"};
}

// Relies on the enumerators running from most to least severe; reordering Level would change what
// is kept.
bool passes_filter(Level level) { return level <= Level::Info; }

void install_logger() { installed.store(true); }
bool logger_installed() { return installed.load(); }

void log(Level level, std::string_view target, std::string message, std::vector<LogField> fields) {
  if (!logger_installed() || !passes_filter(level)) return;
  LogRecord record{level, std::string(target), std::move(message), std::move(fields)};
  process_log().record_line(format_log_line(record));
}

}  // namespace tolvo::diagnostics
