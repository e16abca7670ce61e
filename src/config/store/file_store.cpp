/*
 * Reads and replaces whole files in the application data folder. A read first clears temporary
 * files whose process is gone, then returns the text, or nothing when the caller must fall back to
 * defaults. A write fills a temporary file, syncs it and renames it over the target. Clean-up
 * parses the names that writing builds, so the two formats must change together.
 */
#include "src/config/store/file_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "platform/base/process.hpp"
#include "platform/base/unicode.hpp"
#include "src/diagnostics/log.hpp"

namespace tolvo::config {
namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> temp_file_counter{0};

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

// A failed rename is ignored and leaves the file where it was; callers go on with defaults either
// way.
void move_aside(const fs::path& folder, std::string_view name) {
  std::error_code ignored;
  fs::rename(folder / name, folder / (std::string(name) + ".corrupt"), ignored);
}

// Reads the whole file; the error is the system's description, or none with `missing` set.
Result<std::string, std::string> read_whole(const fs::path& path, bool& missing) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only ENOENT counts as missing; a permission error, for instance, makes the file unreadable
    // and gets it logged and moved aside.
    missing = errno == ENOENT;
    return Err{os_error(errno)};
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before `close`, which may overwrite errno.
      int code = errno;
      ::close(fd);
      return Err{os_error(code)};
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Checked on the joined text, since a multi-byte character may straddle two reads.
  if (!unicode::is_valid_utf8(text)) return Err{std::string("stream did not contain valid UTF-8")};
  return text;
}

Result<void, std::string> write_and_sync(const fs::path& path, std::string_view contents) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Err{os_error(errno)};
  // One `write` may take fewer bytes than offered, so the loop goes on with the remainder.
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      return Err{os_error(code)};
    }
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  // Synced before the rename, so the new name never points at data still only in memory.
  if (::fsync(fd) != 0) {
    int code = errno;
    ::close(fd);
    return Err{os_error(code)};
  }
  // `close` can still report a write error, which must stop the rename.
  if (::close(fd) != 0) return Err{os_error(errno)};
  return Ok{};
}

// A decimal number as std::to_string writes it: digits only, no leading zero.
std::optional<std::int64_t> plain_number(std::string_view digits) {
  // "0" and "12" pass, while "" and "007" give none.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::int64_t value = 0;
  // Digits that exceed 64 bits come back as an error, not as a wrapped value.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Loading runs at start-up, before this process saves anything: a temporary file under its own id was left
// by an earlier process that had the same id.
bool earlier_run_running(std::int64_t process) { return process != current_process_id() && process_exists(process); }

}  // namespace

Result<fs::path, AppError> app_data_dir(const paths::AppPaths& paths) {
  auto dir = paths.data_dir();
  if (!dir) return Err{AppError::runtime(dir.error())};
  std::error_code ec;
  // A folder that already exists is no error; the returned flag would be false for that too, so
  // only `ec` is consulted.
  fs::create_directories(*dir, ec);
  if (ec) return Err{AppError::runtime(os_error(ec.value()))};
  return *dir;
}

std::optional<std::int64_t> temp_file_owner(std::string_view file, std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  // The size test keeps the subtraction below from wrapping when prefix and suffix overlap:
  // "a.tmp" starts with the name "a.tmp" and ends with ".tmp", but has 5 bytes where 9 are needed.
  if (!file.starts_with(name) || !file.ends_with(suffix) || file.size() < name.size() + suffix.size()) {
    return std::nullopt;
  }
  // For "settings.json.412.7.tmp" and the name "settings.json" the middle is ".412.7", which
  // splits into "412" and "7" and gives 412.
  std::string_view middle = file.substr(name.size(), file.size() - name.size() - suffix.size());
  if (!middle.starts_with('.')) return std::nullopt;
  middle.remove_prefix(1);
  const auto dot = middle.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto process = plain_number(middle.substr(0, dot));
  // The process id may not be 0, but the save number may, since the counter starts there.
  if (!process || *process == 0 || !plain_number(middle.substr(dot + 1))) return std::nullopt;
  return process;
}

void remove_abandoned_temp_files(const fs::path& folder, std::string_view name,
                                 const std::function<bool(std::int64_t process)>& running) {
  std::error_code error;
  // An error while opening or advancing ends the sweep quietly, leaving the remaining files for a
  // later start.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const auto owner = temp_file_owner(entry->path().filename().string(), name);
    if (!owner || running(*owner)) continue;
    std::error_code ignored;
    // A directory with a matching name is left alone.
    if (entry->is_regular_file(ignored)) fs::remove(entry->path(), ignored);
  }
}

std::optional<StoredText> read_store_file(const paths::AppPaths& paths, std::string_view name) {
  auto dir = app_data_dir(paths);
  if (!dir) return std::nullopt;
  // Precedes the read, so leftovers go even when the file itself is missing.
  remove_abandoned_temp_files(*dir, name, earlier_run_running);
  bool missing = false;
  auto text = read_whole(*dir / name, missing);
  if (text) return StoredText{*dir, std::move(*text)};
  if (missing) return std::nullopt;
  diagnostics::warn(store_target, "could not read " + std::string(name) + ": " + text.error());
  // Kept aside rather than left in place, so that the next save cannot replace what the user had.
  move_aside(*dir, name);
  return std::nullopt;
}

void set_aside_unparsable(const fs::path& folder, std::string_view name, std::string_view reason) {
  diagnostics::warn(store_target,
                    std::string(name) + " is unreadable (" + std::string(reason) + "), starting from defaults");
  move_aside(folder, name);
}

// `fetch_add` returns the value before the increment, so the first number is 0 and concurrent
// saves get different ones.
std::uint64_t next_temp_file_number() { return temp_file_counter.fetch_add(1); }

std::string temp_file_name(std::string_view name, std::uint64_t number) {
  return std::string(name) + "." + std::to_string(::getpid()) + "." + std::to_string(number) + ".tmp";
}

Result<void, AppError> write_store_file(const paths::AppPaths& paths, std::string_view name,
                                        std::string_view contents) {
  auto dir = app_data_dir(paths);
  if (!dir) return Err{std::move(dir).error()};
  // Placed beside the target, because a rename cannot cross file systems.
  fs::path temp = *dir / temp_file_name(name, next_temp_file_number());
  auto written = write_and_sync(temp, contents);
  if (written) {
    if (::rename(temp.c_str(), (*dir / name).c_str()) == 0) return Ok{};
    // Joins the path of a failed write: the temporary file is unlinked and the target keeps its
    // old contents.
    written = Err{os_error(errno)};
  }
  ::unlink(temp.c_str());
  return Err{AppError::runtime(written.error())};
}

}  // namespace tolvo::config
