/*
 * Sends each formatted log line to two independent places: parsed into a bounded ring in memory,
 * and unparsed to a file while file output is on. Ring and file have separate mutexes, taken one
 * after the other and never together, so reading the records does not wait for a disk write. An
 * atomic flag lets lines skip the file lock while output is off.
 */
#include "src/diagnostics/diagnostic_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace tolvo::diagnostics {
namespace {

std::optional<std::uint64_t> parse_millis(std::string_view text) {
  // std::from_chars accepts no leading plus sign, so one is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits: "12x" and a value beyond 64 bits both fail.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // write errors are ignored; the record stays in the ring
    // write() may take only part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<DiagnosticRecord> parse_log_line(std::string_view line) {
  std::string_view parts[3];
  // Only the first three tabs split, so a message may itself contain tabs.
  for (auto& part : parts) {
    auto tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    part = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  auto at = parse_millis(parts[0]);
  if (!at) return std::nullopt;
  return DiagnosticRecord{std::string(parts[1]), std::string(parts[2]), std::string(line), *at};
}

DiagnosticLog::~DiagnosticLog() {
  if (file_ >= 0) ::close(file_);
}

void DiagnosticLog::record_line(std::string_view line) {
  if (auto record = parse_log_line(line)) {
    std::lock_guard lock(ring_mutex_);
    if (ring_.size() >= ring_capacity) ring_.pop_front();
    ring_.push_back(std::move(*record));
  }
  if (!file_on_.load()) return;
  std::lock_guard lock(file_mutex_);
  // The flag was read without the lock, so the file may have been closed, or failed to open, since
  // then.
  if (file_ < 0) return;
  std::string out(line);
  out.push_back('\n');
  write_all(file_, out);
}

std::vector<DiagnosticRecord> DiagnosticLog::records() const {
  std::lock_guard lock(ring_mutex_);
  return {ring_.begin(), ring_.end()};
}

std::optional<AppError> DiagnosticLog::switch_file(bool on, const FolderResolver& folder) {
  std::lock_guard lock(file_mutex_);
  // Set before the file is open: lines logged meanwhile wait for file_mutex_ and are then written.
  file_on_.store(on);
  if (!on) {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    return std::nullopt;
  }
  if (file_ >= 0) return std::nullopt;

  auto fail = [&](AppError error) -> std::optional<AppError> {
    file_on_.store(false);
    return error;
  };
  // Runs with file_mutex_ held and the flag on, so a resolver that logs through this object would
  // deadlock.
  auto dir = folder();
  if (!dir) return fail(std::move(dir).error());
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return fail(AppError::runtime(ec.message()));

  auto path = *dir / log_file_name;
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  struct stat info {};
  // The size is looked at only here, so a file that outgrows the limit while open is not cut until
  // it is next opened.
  if (::stat(path.c_str(), &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > log_file_limit) {
    flags |= O_TRUNC;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return fail(AppError::runtime(std::strerror(errno)));
  file_ = fd;
  return std::nullopt;
}

DiagnosticLog& process_log() {
  static DiagnosticLog log;
  return log;
}

}  // namespace tolvo::diagnostics
