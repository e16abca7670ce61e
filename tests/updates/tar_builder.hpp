// Builds .tar.gz archives in memory, including entries a safe unpacker must refuse.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvo::testing {

// Describes one archive member as plain data. Names and targets are passed on unchecked, so a test
// can ask for entries such as "../evil".
struct TarEntry {
  std::string name;
  unsigned type = AE_IFREG;  // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR, AE_IFIFO, ...
  std::string contents;      // files
  std::string link;          // symbolic link target
  std::string hardlink;      // hard link target (then `type` is ignored)
  unsigned mode = 0644;
};

// The other helpers start from this one and change only what differs, so they share its defaults.
inline TarEntry file(std::string name, std::string contents = {}, unsigned mode = 0644) {
  TarEntry entry;
  entry.name = std::move(name);
  entry.contents = std::move(contents);
  entry.mode = mode;
  return entry;
}
inline TarEntry folder(std::string name) {
  // Mode 0755 because a directory needs its execute bits to be entered.
  TarEntry entry = file(std::move(name), {}, 0755);
  entry.type = AE_IFDIR;
  return entry;
}
inline TarEntry symlink(std::string name, std::string target) {
  TarEntry entry = file(std::move(name));
  entry.type = AE_IFLNK;
  entry.link = std::move(target);
  return entry;
}
// `type` stays AE_IFREG; a non-empty `hardlink` is what makes make_tar_gz treat the entry as a
// link.
inline TarEntry hardlink(std::string name, std::string target) {
  TarEntry entry = file(std::move(name));
  entry.hardlink = std::move(target);
  return entry;
}
inline TarEntry special(std::string name, unsigned type) {
  TarEntry entry = file(std::move(name));
  entry.type = type;
  return entry;
}

inline std::vector<std::uint8_t> make_tar_gz(const std::vector<TarEntry>& entries) {
  // A fixed 1 MiB buffer: the compressed archive has to fit. libarchive writes into it directly
  // and keeps the filled length in `used`, so neither may move or go away before the writer is
  // closed.
  std::vector<std::uint8_t> out(1 << 20);
  size_t used = 0;
  struct archive* writer = archive_write_new();
  archive_write_set_format_pax_restricted(writer);
  archive_write_add_filter_gzip(writer);
  archive_write_open_memory(writer, out.data(), out.size(), &used);
  for (const auto& item : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.name.c_str());
    if (!item.hardlink.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_hardlink(entry, item.hardlink.c_str());
      // A hard link carries no bytes of its own, so its header states size 0.
      archive_entry_set_size(entry, 0);
    } else {
      archive_entry_set_filetype(entry, item.type);
      if (item.type == AE_IFLNK) archive_entry_set_symlink(entry, item.link.c_str());
      if (item.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
      // The size goes into the header before any data, so it must equal what is written below.
      // Contents given to anything but a regular file are ignored.
      archive_entry_set_size(entry, item.type == AE_IFREG ? static_cast<std::int64_t>(item.contents.size()) : 0);
    }
    archive_entry_set_perm(entry, item.mode);
    archive_write_header(writer, entry);
    if (item.type == AE_IFREG && !item.contents.empty()) {
      archive_write_data(writer, item.contents.data(), item.contents.size());
    }
    archive_entry_free(entry);
  }
  // Closing flushes the end of the archive and of the gzip stream; only after it is `used` final
  // and fit for the resize.
  archive_write_close(writer);
  archive_write_free(writer);
  out.resize(used);
  return out;
}

}  // namespace tolvo::testing
