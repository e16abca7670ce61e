// The one line format of every record: milliseconds since the epoch, level, target and message, separated
// by tabs; line feeds, carriage returns and tabs inside the message become spaces.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "src/diagnostics/log.hpp"

namespace tolvo::diagnostics {

// 0 for a clock that reads before the epoch.
std::uint64_t epoch_millis(std::chrono::system_clock::time_point now);

// The message followed by its fields.
std::string render_message(const LogRecord& record);

std::string format_log_line(const LogRecord& record,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tolvo::diagnostics
