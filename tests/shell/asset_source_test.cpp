/*
 * Checks how a requested page path turns into served bytes. A path is first normalised or refused,
 * its extension gives the MIME type, and the content comes either from gzip-packed entries or from
 * a folder that only test builds may open. Both sources return script hashes along with a page,
 * and both answer not_found for a path they refuse as well as for a missing file.
 */
#include "platform/shell/assets/asset_source.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "build_config.hpp"
#include "platform/shell/assets/gzip.hpp"
#include "platform/shell/assets/mime_types.hpp"

namespace tolvo::shell {
namespace {

TEST(AssetPath, NormalisesOrRefuses) {
  struct Case {
    const char* path;
    const char* normalised;  // nullptr: refused
  };
  // A path ending in a slash gets index.html appended. Dot segments, empty segments and
  // backslashes are refused, not resolved, so no accepted path needs a second look for them.
  const Case cases[] = {
      {"/", "/index.html"},
      {"/overlay.html", "/overlay.html"},
      {"/assets/", "/assets/index.html"},
      {"/assets/index-1a2b.js", "/assets/index-1a2b.js"},
      {"", nullptr},
      {"index.html", nullptr},
      {"/../etc/passwd", nullptr},
      {"/assets/../../x", nullptr},
      {"/./index.html", nullptr},
      {"//index.html", nullptr},
      {"/a\\..\\b", nullptr},
  };
  for (const auto& c : cases) {
    auto result = normalise_asset_path(c.path);
    if (c.normalised) {
      ASSERT_TRUE(result.ok()) << c.path;
      EXPECT_EQ(*result, c.normalised);
    } else {
      EXPECT_FALSE(result.ok()) << c.path;
    }
  }
}

TEST(AssetPath, KnowsTheTypesOfThePages) {
  EXPECT_EQ(mime_type_for("/index.html"), "text/html; charset=utf-8");
  // The upper-case extension shows that the lookup ignores case.
  EXPECT_EQ(mime_type_for("/assets/main-x.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("/assets/main-x.css"), "text/css; charset=utf-8");
  EXPECT_EQ(mime_type_for("/fonts/inter.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for("/icon.png"), "image/png");
  EXPECT_EQ(mime_type_for("/map.svg"), "image/svg+xml");
  // The only dot belongs to the folder name, so the file has no extension and gets the general
  // binary type.
  EXPECT_EQ(mime_type_for("/assets.d/README"), "application/octet-stream");
}

TEST(Gzip, RoundTripsAndRefusesDamage) {
  const std::string text(100000, 'x');
  const auto packed = gzip_compress(text);
  // 100000 equal characters have to shrink below 10000 bytes, which shows that the data was really
  // compressed and not just wrapped.
  EXPECT_LT(packed.size(), text.size() / 10);
  const std::string_view bytes(reinterpret_cast<const char*>(packed.data()), packed.size());
  auto unpacked = gzip_decompress(bytes);
  ASSERT_TRUE(unpacked.ok()) << unpacked.error();
  EXPECT_EQ(*unpacked, text);
  // A stream cut in half must be an error; returning the part that could be unpacked would serve a
  // broken page.
  EXPECT_FALSE(gzip_decompress(bytes.substr(0, bytes.size() / 2)).ok());
  EXPECT_FALSE(gzip_decompress("not gzip").ok());
}

TEST(EmbeddedAssets, ServesPackedFilesWithTheirHashes) {
  // The entries below are built from the address and size of these buffers, so both stay in scope
  // until the last load.
  const auto page = gzip_compress("<script>alert(1)</script>");
  const auto script = gzip_compress("export {}");
  static const std::string_view hashes[] = {"'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='"};
  const EmbeddedAsset entries[] = {
      {"/index.html", {reinterpret_cast<const char*>(page.data()), page.size()}, hashes},
      {"/assets/a.js", {reinterpret_cast<const char*>(script.data()), script.size()}, {}},
  };
  const auto source = AssetSource::embedded({AssetPack(entries)});
  auto index = source.load("/");
  ASSERT_TRUE(index.ok());
  EXPECT_EQ(index->bytes, "<script>alert(1)</script>");
  // The embedded source hands back the hashes stored with the entry.
  EXPECT_EQ(index->script_hashes, std::vector<std::string>{std::string(hashes[0])});
  EXPECT_EQ(index->mime_type, "text/html; charset=utf-8");
  EXPECT_EQ(source.load("/assets/a.js")->bytes, "export {}");
  EXPECT_EQ(source.load("/assets/b.js").error(), AssetError::not_found);
  // Resolving the dots would lead to /index.html, which exists, so this shows that the path is
  // refused before any lookup.
  EXPECT_EQ(source.load("/assets/../index.html").error(), AssetError::not_found);
}

TEST(FolderAssets, ServeOnlyInsideTheFolderInTestBuilds) {
  if (!build::test_build) {
    EXPECT_FALSE(AssetSource::folder(TOLVO_TEST_PAGES).ok());
    return;
  }
  // The process id keeps test runs at the same time out of each other's folders.
  const auto root = std::filesystem::temp_directory_path() / ("tolvo-assets-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "site");
  std::ofstream(root / "site" / "index.html") << "<script>alert(1)</script>";
  std::ofstream(root / "secret.txt") << "outside";
  // The link's own name lies inside the site folder, so checking the request path alone would let
  // it through; its target has to be checked as well.
  std::filesystem::create_symlink(root / "secret.txt", root / "site" / "leak.txt");

  auto source = AssetSource::folder(root / "site");
  ASSERT_TRUE(source.ok()) << source.error();
  auto page = source->load("/index.html");
  ASSERT_TRUE(page.ok());
  // Nobody supplied a hash here: the folder source works it out from the page, and it equals the
  // one packed for the same script in the embedded test.
  EXPECT_EQ(page->script_hashes, std::vector<std::string>{"'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='"});
  EXPECT_EQ(source->load("/leak.txt").error(), AssetError::not_found);
  EXPECT_EQ(source->load("/../secret.txt").error(), AssetError::not_found);
  EXPECT_EQ(source->load("/missing.js").error(), AssetError::not_found);
  EXPECT_FALSE(AssetSource::folder(root / "nothing").ok());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tolvo::shell
