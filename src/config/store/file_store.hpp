// The user's JSON files (settings.json, keybinds.json, history.json) in the application data folder:
// read once at start-up with recovery rules, replaced whole through a numbered temporary file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"
#include "platform/json/codec.hpp"
#include "platform/paths/app_paths.hpp"
#include "src/error/app_error.hpp"

namespace tolvo::config {

inline constexpr std::string_view store_target = "tolvo_ondel_lib::config::store";

// Resolves the application data folder and creates it with any missing parents.
Result<std::filesystem::path, AppError> app_data_dir(const paths::AppPaths& paths);

// The text of a file at start-up, or none when the caller must use its defaults. A missing file is
// silent; a file that cannot be read (or is not UTF-8) is logged and moved aside to "<name>.corrupt".
// The file's temporary files left by earlier runs that were killed during a save are removed first.
struct StoredText {
  std::filesystem::path folder;
  std::string text;
};
std::optional<StoredText> read_store_file(const paths::AppPaths& paths, std::string_view name);

// Logs why the file does not parse and moves it aside to "<name>.corrupt", replacing an older copy.
void set_aside_unparsable(const std::filesystem::path& folder, std::string_view name, std::string_view reason);

// Replaces the file with `contents`: a temporary file is written, synced and renamed over it, so a crash at
// any point leaves either the old file or the new one whole.
Result<void, AppError> write_store_file(const paths::AppPaths& paths, std::string_view name,
                                        std::string_view contents);

// Numbers the temporary files of all saves of the process.
std::uint64_t next_temp_file_number();

// "<name>.<process id>.<number>.tmp": the process id keeps the saves of another running copy of the
// program, whose numbers also start at 0, off this one's temporary files.
std::string temp_file_name(std::string_view name, std::uint64_t number);

// The process whose save left `file` behind, when it is a temporary file of `name` as temp_file_name() makes
// them; none for any other file name.
std::optional<std::int64_t> temp_file_owner(std::string_view file, std::string_view name);

// Removes the temporary files of `name` whose process `running` no longer finds: saves cut short by a kill
// or a crash. Anything else in the folder stays, the files of a running process included.
void remove_abandoned_temp_files(const std::filesystem::path& folder, std::string_view name,
                                 const std::function<bool(std::int64_t process)>& running);

// Never fails: the record from the file, or `defaults`. Clean-up of the record is the caller's.
template <class T>
T load_json_or_default(const paths::AppPaths& paths, std::string_view name, T defaults) {
  auto stored = read_store_file(paths, name);
  if (!stored) return defaults;
  auto parsed = json::read<T>(stored->text);
  if (!parsed) {
    set_aside_unparsable(stored->folder, name, parsed.error());
    return defaults;
  }
  return std::move(*parsed);
}

template <class T>
Result<void, AppError> write_json_file(const paths::AppPaths& paths, std::string_view name, const T& record) {
  return write_store_file(paths, name, json::write(record, json::Style::pretty));
}

}  // namespace tolvo::config
