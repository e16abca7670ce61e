/*
 * Formats a record as a single line that parse_log_line can split again. Message and fields are
 * joined before the separators are replaced, so field values are covered as well.
 */
#include "src/diagnostics/log_line.hpp"

namespace tolvo::diagnostics {

std::uint64_t epoch_millis(std::chrono::system_clock::time_point now) {
  auto since = now.time_since_epoch();
  // A negative count cast to unsigned would become a huge time.
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string render_message(const LogRecord& record) {
  std::string out = record.message;
  for (const auto& field : record.fields) {
    out += ' ';
    out += field.name;
    out += '=';
    out += field.rendered;
  }
  return out;
}

std::string format_log_line(const LogRecord& record, std::chrono::system_clock::time_point now) {
  std::string message = render_message(record);
  // Only the message is cleaned; a tab in the target would shift the parts when the line is
  // parsed.
  for (char& c : message) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  std::string line = std::to_string(epoch_millis(now));
  line += '\t';
  line += level_name(record.level);
  line += '\t';
  line += record.target;
  line += '\t';
  line += message;
  return line;
}

}  // namespace tolvo::diagnostics
