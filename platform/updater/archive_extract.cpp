/*
 * Unpacks a package held in memory by passing entries one at a time from a libarchive reader to a
 * libarchive disk writer. Each entry is counted, its name cleaned, its type and link target
 * checked and its size added up before anything of it is written, so the order of steps in the
 * loop matters. Names are then made absolute under the resolved root. A last pass over the links
 * runs once the writer has closed. The first error ends the work and leaves what was already
 * unpacked.
 */
#include "platform/updater/archive_extract.hpp"

#include "platform/updater/package_links.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace tolvo::archive {
namespace {

struct ReadDeleter {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(struct archive* a) const { archive_write_free(a); }
};

std::string entry_label(std::string_view name) { return "\"" + std::string(name) + "\""; }

// libarchive may have no message for an error, hence the fallback text.
std::string archive_text(struct archive* a, std::string_view fallback) {
  const char* text = archive_error_string(a);
  return text != nullptr ? std::string(text) : std::string(fallback);
}

// Links are followed through what is already on disk, so a hard link cannot be made through a chain of
// links that leaves; links that a later entry turns outward are caught once everything is unpacked.
Result<void, std::string> check_entry(struct archive_entry* entry, std::string_view name,
                                      const std::filesystem::path& root) {
  // A hard link's target is named from the top of the archive, so it is cleaned like an entry name
  // and followed from the root. A symlink's target counts from the folder that holds the link: for
  // "a/b" pointing to "../c" the walk starts in "a".
  if (const char* hardlink = archive_entry_hardlink(entry)) {
    auto target = safe_entry_name(hardlink);
    const auto end = target ? follow_link(root, "", *target) : LinkEnd::outside;
    if (end != LinkEnd::inside) return Err{link_refusal(name, end)};
    return Ok{};
  }
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
      return Ok{};
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      const auto folder = std::filesystem::path(name).parent_path().string();
      // A symlink entry without a target is treated as one that leads outside.
      const auto end = target == nullptr ? LinkEnd::outside : follow_link(root, folder, target);
      if (end != LinkEnd::inside) return Err{link_refusal(name, end)};
      return Ok{};
    }
    default:
      return Err{"the package entry " + entry_label(name) + " is not a file, folder or link"};
  }
}

}  // namespace

// The result can be empty without being an error, as for "./", so callers must handle that case.
// ".." is refused wherever it stands, even in "a/../b", which would stay inside.
Result<std::string, std::string> safe_entry_name(std::string_view name) {
  if (name.empty()) return Err{std::string("the package has an entry without a name")};
  if (name.front() == '/') return Err{"the package entry " + entry_label(name) + " has an absolute name"};
  std::string clean;
  for (auto part : name_components(name)) {
    if (part == "..") return Err{"the package entry " + entry_label(name) + " climbs out with \"..\""};
    // A slash is put only between parts, so the result never starts or ends with one that was
    // added here.
    if (!clean.empty()) clean += '/';
    clean += part;
  }
  return clean;
}

Result<void, std::string> extract_tar_gz(std::span<const std::uint8_t> bytes, const std::filesystem::path& into,
                                         const ExtractLimits& limits) {
  std::error_code error;
  // Links in the folder's own path are resolved once here, so the on-disk link check below only ever
  // meets links that came from the package.
  const auto root = std::filesystem::canonical(into, error);
  if (error) return Err{"the unpack folder is not usable: " + error.message()};

  // Owning pointers free both archives on each of the early returns below.
  std::unique_ptr<struct archive, ReadDeleter> reader(archive_read_new());
  std::unique_ptr<struct archive, WriteDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return Err{std::string("the archive reader could not be made")};
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_format_gnutar(reader.get());
  // Owners and special permission bits are never taken from the package.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return Err{"the package is not a gzip-compressed tar archive: " + archive_text(reader.get(), "unreadable")};
  }

  std::uint64_t entries = 0;
  std::uint64_t total = 0;
  struct archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Warnings count as damage too, since only ARCHIVE_OK is accepted.
    if (status != ARCHIVE_OK) return Err{"the package archive is damaged: " + archive_text(reader.get(), "bad header")};
    // Counted before the test, so exactly max_entries entries pass and the next one fails. Skipped
    // top-folder entries count as well.
    if (++entries > limits.max_entries) return Err{std::string("the package has too many entries")};

    const char* raw_name = archive_entry_pathname(entry);
    auto name = safe_entry_name(raw_name != nullptr ? raw_name : "");
    if (!name) return Err{std::move(name).error()};
    if (auto checked = check_entry(entry, *name, root); !checked) return checked;
    if (name->empty()) continue;  // the archive's own top folder, "./"

    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
      // The size declared in the header is added before the entry is created, so an entry that
      // would pass the limit leaves nothing on disk. With the default of 2 GiB, 1.5 GiB followed
      // by 0.6 GiB stops at the second entry.
      total += static_cast<std::uint64_t>(archive_entry_size(entry));
    }
    if (total > limits.max_total_bytes) {
      return Err{"the package unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes"};
    }

    const auto target_path = (root / *name).string();
    archive_entry_set_pathname(entry, target_path.c_str());
    std::string hardlink_path;
    if (const char* hardlink = archive_entry_hardlink(entry)) {
      // Dereferencing is fine here because check_entry() has already refused any hard link whose
      // target name does not clean up.
      hardlink_path = (root / *safe_entry_name(hardlink)).string();
      archive_entry_set_hardlink(entry, hardlink_path.c_str());
    }
    // Mode 04755 in the package becomes 0755 on disk.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
      return Err{"the package entry " + entry_label(*name) + " could not be written: " + archive_text(writer.get(), "refused")};
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    // Entries without data, such as folders, end at the first read. The offset is passed along
    // with each block so that gaps in sparse files stay in place.
    for (;;) {
      const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
      if (read == ARCHIVE_EOF) break;
      if (read != ARCHIVE_OK) return Err{"the package archive is damaged: " + archive_text(reader.get(), "bad data")};
      if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
        return Err{"the package entry " + entry_label(*name) + " could not be written: " +
                   archive_text(writer.get(), "write failed")};
      }
    }
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
      return Err{"the package entry " + entry_label(*name) + " could not be written: " +
                 archive_text(writer.get(), "write failed")};
    }
  }
  // The writer puts off some folder times and permissions until it closes, so a failure here still
  // means an incomplete unpack.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    return Err{"the package could not be unpacked: " + archive_text(writer.get(), "close failed")};
  }
  return check_links_inside(root);
}

}  // namespace tolvo::archive
