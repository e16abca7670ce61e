/*
 * Checks three things from literal input: how version texts are parsed and ranked, how a manifest
 * becomes a release for one platform, and how download pieces become JSON messages. The
 * table-driven tests print the failing input, so a bad row can be found without a debugger. Where
 * a result is dereferenced or its error is read, an ASSERT on that result comes first and ends the
 * test if it has the wrong state. The last test feeds the build's own updater settings to
 * Updater::build.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/updates/build_settings.hpp"
#include "src/updates/download_event.hpp"
#include "src/updates/manifest.hpp"
#include "src/updates/version.hpp"

namespace tolvo::updates {
namespace {

// The candidate comes first and the running version second, and the rule is not symmetric.
// "1.0.12" over "1.0.12-beta.1" is offered, the reverse is not, and equal versions are not offered
// either, so an up-to-date program gets no offer.
TEST(VersionRule, OffersOnlyHigherVersions) {
  struct Case {
    const char* candidate;
    const char* running;
    bool offered;
  };
  const Case cases[] = {
      {"1.0.12", "1.0.11", true},
      {"1.0.11", "1.0.11", false},
      {"1.0.10", "1.0.11", false},         // no downgrades
      {"0.9.99", "1.0.11", false},
      {"1.0.12-beta.1", "1.0.11", true},   // a pre-release of a higher version is higher
      {"1.0.12", "1.0.12-beta.1", true},   // the release beats its own pre-release
      {"1.0.12-beta.1", "1.0.12", false},
      {"1.0.12-beta.2", "1.0.12-beta.1", true},
      {"1.0.12-beta.11", "1.0.12-beta.2", true},  // numeric identifiers compare as numbers
      {"1.0.12-beta", "1.0.12-alpha", true},
      {"1.0.12-alpha.1", "1.0.12-alpha", true},   // more identifiers win when the rest is equal
      {"1.0.12-alpha", "1.0.12-1", true},         // text outranks numbers
      {"1.0.11+build.7", "1.0.11", false},        // build metadata does not count
      {"1.1.0", "1.0.99", true},
      {"2.0.0", "1.99.99", true},
      {"1.0.100", "1.0.99", true},
  };
  for (const auto& c : cases) {
    const auto candidate = parse_version(c.candidate);
    const auto running = parse_version(c.running);
    // Both texts must parse before the dereferences below. A row that does not parse ends the
    // whole table, while a wrong ranking only fails its own row.
    ASSERT_TRUE(candidate && running) << c.candidate << " / " << c.running;
    EXPECT_EQ(is_offered(*candidate, *running), c.offered) << c.candidate << " over " << c.running;
  }
}

// In "1.0.12-x-y.7+build.2026-01" the first hyphen opens the pre-release "x-y.7" and later hyphens
// belong to identifiers. The leading zero in "01" is allowed there because it is build metadata.
TEST(VersionRule, ParsesStrictSemanticVersions) {
  for (const char* good : {"1.0.11", "0.0.0", "1.0.12-beta.1", "1.0.12-x-y.7+build.2026-01", "10.20.30+meta"}) {
    const auto version = parse_version(good);
    ASSERT_TRUE(version) << good;
    // The text must come back unchanged, build metadata included, even though ranking ignores that
    // metadata.
    EXPECT_EQ(version->text(), good);
  }
  // Near misses of the format: "1.0.11-01" has a numeric pre-release identifier with a leading
  // zero, and "1.0.11 " shows that blanks are not trimmed. The last entry has twenty nines, more
  // than 64 bits can hold, and must be refused rather than wrap to a smaller number.
  for (const char* bad : {"", "1", "1.0", "1.0.11.1", "v1.0.11", "01.0.0", "1.0.011", "1.0.11-", "1.0.11-beta..1",
                          "1.0.11-01", "1.0.11+", "1.0.11 ", "1.0.x", "1.0.-1", "1.0.11-bêta",
                          "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
}

// Two platforms with different URLs and signatures, so reading the wrong entry shows up in both
// fields.
constexpr const char* good_manifest = R"({
  "version": "1.0.12",
  "notes": "Fixes",
  "pub_date": "2026-12-01T10:00:00Z",
  "platforms": {
    "darwin-aarch64": {"url": "https://tolvodunmo.app/mac.tar.gz", "signature": "bWFj"},
    "linux-x86_64": {"url": "https://tolvodunmo.app/linux.tar.gz", "signature": "c2ln"}
  }
})";

TEST(Manifest, ReadsThisPlatformsEntry) {
  auto release = parse_manifest(good_manifest, this_platform);
  // The streamed error() is evaluated only when the assertion fails, so it is not called on a
  // successful result.
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->version.text(), "1.0.12");
  EXPECT_EQ(release->url, "https://tolvodunmo.app/linux.tar.gz");
  EXPECT_EQ(release->signature, "c2ln");
  EXPECT_EQ(release->notes, "Fixes");
  EXPECT_EQ(release->pub_date, "2026-12-01T10:00:00Z");

  // Leaves out notes and pub_date, which must not stop the release from being read. Absent notes
  // stay unset.
  auto minimal = parse_manifest(
      R"({"version":"2.0.0","platforms":{"linux-x86_64":{"url":"https://h/p","signature":"s"}}})", this_platform);
  ASSERT_TRUE(minimal) << minimal.error();
  EXPECT_FALSE(minimal->notes);
}

// Expects a reason as well as a refusal. The repeated "version" key is reported as invalid JSON
// although its platforms object is also empty, so the duplicate has to be caught while parsing. An
// empty signature is refused, and so are notes of the wrong type, even though notes may be
// missing.
TEST(Manifest, RefusesUnusableManifests) {
  struct Case {
    const char* json;
    // A fragment the error must contain, so the wording around it can change without breaking the
    // table.
    const char* error_part;
  };
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"version":"1.0.12","version":"1.0.13","platforms":{}})", "not valid JSON"},
      {R"({"platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})", "\"version\""},
      {R"({"version":12,"platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})", "\"version\""},
      {R"({"version":"latest","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})", "not a semantic version"},
      {R"({"version":"1.0.12"})", "\"platforms\""},
      {R"({"version":"1.0.12","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})", "linux-x86_64"},
      {R"({"version":"1.0.12","platforms":{"linux-x86_64":{"signature":"s"}}})", "\"url\""},
      {R"({"version":"1.0.12","platforms":{"linux-x86_64":{"url":"u","signature":""}}})", "\"signature\""},
      {R"({"version":"1.0.12","notes":5,"platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})", "\"notes\""},
  };
  for (const auto& c : cases) {
    auto release = parse_manifest(c.json, this_platform);
    ASSERT_FALSE(release) << c.json;
    EXPECT_NE(release.error().find(c.error_part), std::string::npos) << c.json << " -> " << release.error();
  }
}

// An unknown total is written as null and the key stays. The progress value is 2^64 - 1, which a
// double cannot hold exactly, so the count has to stay an integer all the way to the text.
TEST(DownloadEvents, WriteCompactJsonInKeyOrder) {
  EXPECT_EQ(write_download_event(DownloadStarted{1234}), R"({"event":"started","total":1234})");
  EXPECT_EQ(write_download_event(DownloadStarted{std::nullopt}), R"({"event":"started","total":null})");
  EXPECT_EQ(write_download_event(DownloadProgress{18446744073709551615ull}),
            R"({"event":"progress","downloaded":18446744073709551615})");
  EXPECT_EQ(write_download_event(DownloadInstalling{}), R"({"event":"installing"})");
}

// on_piece takes the size of one piece, but the progress message carries the running sum: 10, then
// 10 + 20 = 30, then 30 + 5 = 35. The started message goes out once, ahead of the first progress.
TEST(DownloadEvents, PiecesBecomeStartedProgressAndInstalling) {
  std::vector<std::string> sent;
  DownloadReporter reporter([&sent](const json::Value& message) { sent.push_back(message.dump()); });
  reporter.on_piece(10, 35);
  reporter.on_piece(20, 35);
  reporter.on_piece(5, 35);
  reporter.on_complete();
  EXPECT_EQ(sent, (std::vector<std::string>{R"({"event":"started","total":35})",
                                            R"({"event":"progress","downloaded":10})",
                                            R"({"event":"progress","downloaded":30})",
                                            R"({"event":"progress","downloaded":35})",
                                            R"({"event":"installing"})"}));
}

// The started message depends on a first piece, so a body without pieces goes straight to
// installing.
TEST(DownloadEvents, EmptyBodySendsOnlyInstallingAndFailedSendsAreIgnored) {
  std::vector<std::string> sent;
  DownloadReporter empty([&sent](const json::Value& message) { sent.push_back(message.dump()); });
  empty.on_complete();
  EXPECT_EQ(sent, (std::vector<std::string>{R"({"event":"installing"})"}));

  DownloadReporter gone([](const json::Value&) { throw std::runtime_error("page closed"); });
  // The sink throws on each message, and neither call may let that out. on_complete runs after a
  // send has already failed, so the reporter must stay usable after the first failure.
  EXPECT_NO_THROW({
    gone.on_piece(3, std::nullopt);
    gone.on_complete();
  });
}

}  // namespace
}  // namespace tolvo::updates

namespace tolvo::updates {
namespace {

TEST(BuildSettings, TheBuiltInUpdaterSettingsAreUsable) {
  const auto config = updater_config_from_build();
  EXPECT_EQ(config.public_key.size(), 152u);
  EXPECT_TRUE(config.https_only);
  EXPECT_TRUE(config.endpoint.starts_with("https://"));
  auto updater = Updater::build(config);
  EXPECT_TRUE(updater) << updater.error();
}

}  // namespace
}  // namespace tolvo::updates
