// The sink of every log line: a ring of the newest 1000 records in memory, which the Logs page reads, and,
// while debug logging is on, ondel.log in the log folder. The file is written line by line without a buffer
// of ours, so nothing is lost when the process aborts.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/json/codec.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::diagnostics {

struct DiagnosticRecord {
  std::string level;
  std::string target;
  std::string message;
  std::uint64_t at = 0;  // milliseconds since the Unix epoch

  bool operator==(const DiagnosticRecord&) const = default;
};

inline constexpr std::size_t ring_capacity = 1000;
inline constexpr std::uintmax_t log_file_limit = 2'000'000;  // larger files are emptied when opened
inline constexpr std::string_view log_file_name = "ondel.log";

using FolderResolver = std::function<Result<std::filesystem::path, AppError>()>;

class DiagnosticLog {
 public:
  DiagnosticLog() = default;
  ~DiagnosticLog();
  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;

  // Keeps a well-formed line in the ring and appends every line to the open file.
  void record_line(std::string_view line);

  // Oldest first.
  std::vector<DiagnosticRecord> records() const;

  // Opens or closes ondel.log. A failure to open switches file output off again and is returned, so the
  // caller can log it once no lock is held.
  std::optional<AppError> switch_file(bool on, const FolderResolver& folder);
  bool file_enabled() const { return file_on_.load(); }

 private:
  mutable std::mutex ring_mutex_;
  std::deque<DiagnosticRecord> ring_;

  std::atomic<bool> file_on_{false};
  std::mutex file_mutex_;
  int file_ = -1;
};

// Splits "ms\tLEVEL\ttarget\tmessage"; none when the line has fewer parts or no valid time.
std::optional<DiagnosticRecord> parse_log_line(std::string_view line);

// The process's sink (the ring and the debug log file).
DiagnosticLog& process_log();

}  // namespace tolvo::diagnostics

template <>
struct tolvo::json::Record<tolvo::diagnostics::DiagnosticRecord> {
  using R = tolvo::diagnostics::DiagnosticRecord;
  static constexpr std::string_view name = "DiagnosticRecord";
  static auto fields() {
    return std::make_tuple(required("at", &R::at), required("level", &R::level),
                           required("target", &R::target), required("message", &R::message));
  }
};
