/*
 * Builds small tar.gz archives in memory and unpacks them into a temporary folder, checking what
 * lands on disk and which error text a refusal carries. The full extraction tests come first, then
 * the two helpers on their own: one cleans an entry's name, the other follows a link's target step
 * by step. A file planted beside the target folder shows whether an entry got out.
 */
#include "platform/updater/archive_extract.hpp"
#include "platform/updater/package_links.hpp"

#include <gtest/gtest.h>

#include "tests/core/test_support.hpp"
#include "tests/updates/tar_builder.hpp"

namespace tolvo::archive {
namespace {

namespace fs = std::filesystem;
using testing::file;
using testing::folder;
using testing::hardlink;
using testing::make_tar_gz;
using testing::read_file;
using testing::special;
using testing::symlink;
using testing::TarEntry;
using testing::TempHome;

class ArchiveExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder sits next to "outside", so a name that climbs one level too far would reach the
    // planted file.
    into_ = home_.root() / "unpack";
    fs::create_directories(into_);
    testing::write_file(home_.root() / "outside/secret", "secret");
  }

  TempHome home_;
  fs::path into_;
};

TEST_F(ArchiveExtractTest, UnpacksATreeWithLinksInside) {
  // The entry "./" names the target folder itself and must be accepted. The mode 04755 carries the
  // set-user-ID bit, which is checked further down.
  const auto archive = make_tar_gz({
      folder("./"),
      folder("./bin/"),
      file("./bin/tolvo-dunmo", "#!/bin/sh\n", 04755),
      file("./share/data.txt", "data"),
      symlink("./share/link", "../bin/tolvo-dunmo"),
      hardlink("./share/same.txt", "./share/data.txt"),
      // A chain of links that climbs but stays inside.
      symlink("./a/up", ".."),
      symlink("./share/via", "../a/up/bin/tolvo-dunmo"),
  });
  auto result = extract_tar_gz(archive, into_);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(read_file(into_ / "bin/tolvo-dunmo"), "#!/bin/sh\n");
  EXPECT_EQ(read_file(into_ / "share/data.txt"), "data");
  EXPECT_EQ(fs::read_symlink(into_ / "share/link"), "../bin/tolvo-dunmo");
  EXPECT_EQ(read_file(into_ / "share/same.txt"), "data");
  // Reading through the link proves the chain: from share, "../a/up" leads to a and then by ".."
  // back to the root, where bin/tolvo-dunmo is found.
  EXPECT_EQ(read_file(into_ / "share/via"), "#!/bin/sh\n");
  const auto perms = fs::status(into_ / "bin/tolvo-dunmo").permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(perms & fs::perms::set_uid, fs::perms::none);  // never taken from a package
}

TEST_F(ArchiveExtractTest, RefusesEntriesThatReachOutside) {
  struct Case {
    const char* what;
    std::vector<TarEntry> entries;
    const char* error_part;
  };
  // In the link chains a/up points to the root, so "a/up/.." is the root's parent, although by its
  // text alone it is just "a". The backwards rows put "out" before the link it depends on, so a
  // check made only when each entry is read would miss it.
  const std::vector<Case> cases = {
      {"absolute name", {file("/tmp/evil", "x")}, "absolute name"},
      {"dot-dot", {file("bin/../../outside/evil", "x")}, "climbs out"},
      {"leading dot-dot", {file("../outside/evil", "x")}, "climbs out"},
      {"symlink up and out", {symlink("bin/up", "../../outside")}, "links outside"},
      {"absolute symlink", {symlink("etc", "/etc")}, "links outside"},
      {"hardlink out", {hardlink("passwd", "../../etc/passwd")}, "links outside"},
      {"hardlink absolute", {hardlink("passwd", "/etc/passwd")}, "links outside"},
      {"character device", {special("null", AE_IFCHR)}, "not a file, folder or link"},
      {"fifo", {special("pipe", AE_IFIFO)}, "not a file, folder or link"},
      // Each link alone reads as inside; followed through each other they leave.
      {"link chain", {folder("a"), symlink("a/up", ".."), symlink("out", "a/up/..")}, "\"out\" links outside"},
      {"link chain made backwards",
       {symlink("out", "a/up/.."), folder("a"), symlink("a/up", "..")},
       "\"out\" links outside"},
      {"hard link through a link chain",
       {symlink("out", "a/up/.."), folder("a"), symlink("a/up", ".."), hardlink("stolen", "out/outside/secret")},
       "\"stolen\" links outside"},
      {"links in a loop", {symlink("one", "two"), symlink("two", "one")}, "loops"},
      // A link that stays inside, then a file written through it.
      {"write through a link",
       {folder("dir"), symlink("inner", "dir"), file("inner/file", "x")},
       "could not be written"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so that leftovers of the one before cannot cause the
    // refusal.
    fs::remove_all(into_);
    fs::create_directories(into_);
    auto result = extract_tar_gz(make_tar_gz(c.entries), into_);
    ASSERT_FALSE(result) << c.what;
    // Matching part of the message makes sure the archive was refused for the reason under test
    // and not for some other failure.
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.what << ": " << result.error();
  }
  // The planted secret must still be the single item there, with its content unchanged.
  EXPECT_EQ(std::distance(fs::directory_iterator(home_.root() / "outside"), fs::directory_iterator()), 1);
  EXPECT_EQ(read_file(home_.root() / "outside/secret"), "secret");
  EXPECT_FALSE(fs::exists("/tmp/evil"));
}

TEST_F(ArchiveExtractTest, BoundsTheUnpackedSizeAndEntryCount) {
  // Zeros compress to almost nothing: the archive is small, the unpacked entry is not.
  const auto big = make_tar_gz({file("big", std::string(64 * 1024, '\0'))});
  // The compressed size is below the 4096 limit, so the refusal that follows can only come from
  // counting unpacked bytes.
  EXPECT_LT(big.size(), 1024u);
  auto result = extract_tar_gz(big, into_, ExtractLimits{4096, 100});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("more than 4096 bytes"), std::string::npos) << result.error();
  // The entry that breaks the limit must not leave a partial file behind.
  EXPECT_FALSE(fs::exists(into_ / "big"));

  const auto many = make_tar_gz({file("a"), file("b"), file("c")});
  // The byte limit of 1 MiB is far off here; the third entry is what exceeds the count of 2.
  result = extract_tar_gz(many, into_, ExtractLimits{1 << 20, 2});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("too many entries"), std::string::npos);
}

TEST_F(ArchiveExtractTest, RefusesDataThatIsNotAnArchive) {
  const std::string junk = "this is not gzip";
  EXPECT_FALSE(extract_tar_gz(std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()), into_));

  // The first half still begins as valid gzip, so the failure has to be noticed while reading, not
  // from the header.
  auto archive = make_tar_gz({file("file", std::string(5000, 'x'))});
  archive.resize(archive.size() / 2);  // cut short
  EXPECT_FALSE(extract_tar_gz(archive, into_));

  // The archive is good this time and the target folder is what is missing: extraction does not
  // create it.
  EXPECT_FALSE(extract_tar_gz(make_tar_gz({file("f")}), home_.root() / "missing"));
}

TEST(ArchiveNames, CleanNamesAndLinkTargets) {
  EXPECT_EQ(*safe_entry_name("./a//b/./c"), "a/b/c");
  // An empty result is a success that stands for the root, while an empty name is an error. "a/.."
  // is refused too, even though it would end inside.
  EXPECT_EQ(*safe_entry_name("./"), "");
  EXPECT_FALSE(safe_entry_name(""));
  EXPECT_FALSE(safe_entry_name("a/.."));
}

// The second argument is the folder that holds the link, relative to the root, and the target is
// walked from there. From "a", "../x" ends at x inside the root, while "../../x" steps above it.
// An empty target counts as outside.
TEST(PackageLinks, FollowsTargetsFromTheLinksFolder) {
  TempHome home;
  const auto root = home.root();
  EXPECT_EQ(follow_link(root, "a/b", "../c"), LinkEnd::inside);
  EXPECT_EQ(follow_link(root, "a", "../x"), LinkEnd::inside);
  EXPECT_EQ(follow_link(root, "a", "../../x"), LinkEnd::outside);
  EXPECT_EQ(follow_link(root, "", ".."), LinkEnd::outside);
  EXPECT_EQ(follow_link(root, "", ""), LinkEnd::outside);
  EXPECT_EQ(follow_link(root, "", "/etc"), LinkEnd::outside);
  // The walk goes to a/b, back to a, then to the root and into a again. Touching the root on the
  // way is allowed; going above it is not.
  EXPECT_EQ(follow_link(root, "a", "b/../../a"), LinkEnd::inside);
}

}  // namespace
}  // namespace tolvo::archive
