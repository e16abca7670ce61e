// check_update and install_update against an update server on loopback, with packages signed at test time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "src/updates/update_commands.hpp"
#include "tests/core/test_support.hpp"
#include "tests/updates/loopback_server.hpp"
#include "tests/updates/signing_key.hpp"
#include "tests/updates/tar_builder.hpp"

namespace tolvo::updates {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;
using testing::Route;
using testing::LogWatch;
using testing::read_file;
using testing::SigningKey;
using testing::TempHome;
using testing::write_file;

// The path has to end in /latest.json, because the updater refuses an endpoint that doesn't.
constexpr const char* manifest_path = "/releases/latest.json";
constexpr const char* package_path = "/releases/tolvo-dunmo-linux-x86_64.tar.gz";
constexpr const char* signature_text =
    "This update can't install by itself. Download it from tolvodunmo.app. (E_UPDATE_SIGNATURE)";

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Pieces of at most `size` bytes, so the body arrives over several writes.
std::vector<std::string> pieces_of(const std::string& body, std::size_t size) {
  // A 100-byte body with size 40 gives pieces of 40, 40 and 20, since substr stops at the end. An
  // empty body gives no pieces.
  std::vector<std::string> out;
  for (std::size_t at = 0; at < body.size(); at += size) out.push_back(body.substr(at, size));
  return out;
}

// Runs the whole update against a real folder tree. SetUp lays out an old install, a new package
// and a configuration; tests publish a manifest and a package, call install or check_update, then
// look at the tree, the messages and the recorded start. Only finding the tree and starting the
// new program are replaced by lambdas.
class UpdateFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::minisign_available()) GTEST_SKIP() << "the minisign tool is not installed";
    ASSERT_TRUE(server_.running());
    auto trusted = SigningKey::generate(home_.root() / "keys", "trusted");
    auto other = SigningKey::generate(home_.root() / "other", "other");
    ASSERT_TRUE(trusted && other);
    trusted_.emplace(std::move(*trusted));
    other_.emplace(std::move(*other));

    write_file(app_ / "bin/tolvo-dunmo", "old program");
    ::chmod((app_ / "bin/tolvo-dunmo").c_str(), 0755);
    // Present only in the old tree, as share/new.txt is only in the package; together they show
    // whether the folder was replaced as a whole.
    write_file(app_ / "share/old.txt", "old");

    package_ = as_text(testing::make_tar_gz(
        {testing::file("./bin/tolvo-dunmo", "new program", 0755), testing::file("./share/new.txt", "new")}));
    setup_.config.endpoint = server_.url(manifest_path);
    setup_.config.public_key = trusted_->public_key_base64();
    setup_.config.running_version = "1.0.11";
    setup_.config.https_only = false;  // the test server speaks plain HTTP
    // The lambdas capture the fixture, not copies of its fields, so a test can set start_failure_
    // after SetUp and still have it take effect.
    setup_.make_installer = [this] {
      return std::make_unique<TreeInstaller>(
          [this]() -> Result<install::InstallTree, std::string> {
            return install::InstallTree{app_, "bin/tolvo-dunmo"};
          },
          [this](const fs::path& executable) -> Result<void, std::string> {
            // Records the state at the moment of the start, since a failed start is rolled back
            // afterwards and the final tree no longer shows that the new program was in place.
            restarted_.push_back(executable);
            program_at_start_ = read_file(executable);
            trees_at_start_ = trees_beside();
            // An error here plays a new version that can't be started and triggers the return to
            // the old tree.
            if (start_failure_) return Err{*start_failure_};
            return Ok{};
          });
    };
  }

  std::string manifest_for(const std::string& version, const std::string& signature_file) const {
    // The signature field holds the whole signature file in base64, not just its signature line.
    const json::Value manifest = {
        {"version", version},
        {"notes", "notes"},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", server_.url(package_path)}, {"signature", testing::to_base64(signature_file)}}}}}};
    return manifest.dump();
  }

  // Sets both routes together. The signature is the caller's, so the manifest can disagree with
  // the package being served.
  void publish(const std::string& version, const std::string& signature_file, Route package) {
    server_.set(manifest_path, Route{200, {manifest_for(version, signature_file)}, true});
    server_.set(package_path, std::move(package));
  }

  // Signed the way a release is: the trusted comment names the version.
  std::string release_signature(const std::string& package, const std::string& version = "1.0.12") const {
    // The fields are separated by a tab, and the updater looks for the version among them. The
    // default matches the 1.0.12 that most tests offer.
    return trusted_->sign(package, false, "timestamp:1765000000\tversion:" + version);
  }

  Result<InstallOutcome, AppError> install() {
    // Messages are appended to events_, so a test that installs more than once clears it before
    // looking at the messages of one run.
    return install_update(setup_, [this](const json::Value& message) { events_.push_back(message); });
  }

  // The folders beside the install folder, the install folder included.
  std::ptrdiff_t trees_beside() const {
    // Counts every entry of the parent folder. A result of 1 means only the install folder is
    // there; 2 means one tree is kept beside it.
    return std::distance(fs::directory_iterator(app_.parent_path()), fs::directory_iterator());
  }

  void expect_untouched_tree() {
    EXPECT_EQ(read_file(app_ / "bin/tolvo-dunmo"), "old program");
    EXPECT_TRUE(fs::exists(app_ / "share/old.txt"));
    // Also demands that nothing was started, so a test with an earlier successful install must
    // clear restarted_ first.
    EXPECT_TRUE(restarted_.empty());
  }

  // The kinds of the messages in order, and the running sums of the progress messages.
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& event : events_) out.push_back(event["event"].get<std::string>());
    return out;
  }

  // `total` is a JSON value so that null can be expected when the length is unknown. The fixed
  // order is "started", at least one "progress", then "installing".
  void expect_download_messages(const json::Value& total, std::size_t size) {
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_.front(), (json::Value{{"event", "started"}, {"total", total}}));
    EXPECT_EQ(events_.back(), (json::Value{{"event", "installing"}}));
    std::uint64_t last = 0;
    // Leaves out the first and last message. The sums must grow strictly and end at the full size:
    // a body of 100 bytes might report 40, 80, 100.
    for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
      ASSERT_EQ(events_[i]["event"], "progress");
      const auto downloaded = events_[i]["downloaded"].get<std::uint64_t>();
      EXPECT_GT(downloaded, last);
      last = downloaded;
    }
    EXPECT_EQ(last, size);
  }

  TempHome home_;
  // Must stay below home_, as members are initialised in order of declaration and this one calls
  // home_.root().
  fs::path app_ = home_.root() / "opt/tolvo-dunmo";
  LoopbackServer server_;
  std::optional<SigningKey> trusted_;
  std::optional<SigningKey> other_;
  std::string package_;
  UpdateSetup setup_;
  std::vector<json::Value> events_;
  std::vector<fs::path> restarted_;
  // Empty means the start succeeds; a text becomes the error of the start step.
  std::optional<std::string> start_failure_;
  std::string program_at_start_;
  std::ptrdiff_t trees_at_start_ = 0;
};

TEST_F(UpdateFlowTest, CheckOffersOnlyAHigherPublishedVersion) {
  struct Case {
    const char* version;
    std::optional<std::string> offered;
  };
  // Follows semantic version order: a pre-release of 1.0.12 is above 1.0.11, while build metadata
  // such as +rebuild doesn't make a version higher.
  const Case cases[] = {
      {"1.0.12", "1.0.12"},
      {"1.0.12-beta.1", "1.0.12-beta.1"},
      {"1.0.11", std::nullopt},
      {"1.0.10", std::nullopt},
      {"1.0.11+rebuild", std::nullopt},
  };
  // One signature serves all cases, though its comment names 1.0.12, because the check offers a
  // version without judging the signature.
  const auto signature = release_signature(package_);
  for (const auto& c : cases) {
    publish(c.version, signature, Route{200, {package_}, true});
    auto offered = check_update(setup_);
    ASSERT_TRUE(offered) << c.version << ": " << fmt_app_error(offered.error());
    EXPECT_EQ(*offered, c.offered) << c.version;
  }
  // Status 204 with no body is a valid answer meaning no update. The outer result is therefore a
  // success and the optional inside it is empty.
  server_.set(manifest_path, Route{204, {}, false});
  auto none = check_update(setup_);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  // A running pre-release is below its final release, so 1.0.12-beta.1 is offered 1.0.12.
  setup_.config.running_version = "1.0.12-beta.1";
  publish("1.0.12", signature, Route{200, {package_}, true});
  EXPECT_EQ(*check_update(setup_), "1.0.12");
  // The check downloads nothing.
  for (const auto& request : server_.requests()) EXPECT_EQ(request.path, manifest_path);
}

TEST_F(UpdateFlowTest, CheckFailuresAreRuntimeErrors) {
  struct Case {
    const char* what;
    Route manifest;
    const char* detail;
  };
  const Case cases[] = {
      {"server error", Route{500, {"oops"}, true}, "update failed: the update endpoint answered with status 500"},
      {"not json", Route{200, {"<html>"}, true}, "update failed: the manifest is not valid JSON"},
      {"other platform",
       Route{200, {R"({"version":"1.0.12","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})"}, true},
       "update failed: the manifest has no entry for the platform linux-x86_64"},
  };
  for (const auto& c : cases) {
    server_.set(manifest_path, c.manifest);
    // Both commands read the manifest first, so each bad manifest must give the same error from
    // either one.
    for (bool installing : {false, true}) {
      const auto error = installing ? install().error() : check_update(setup_).error();
      EXPECT_EQ(error.kind(), ErrorKind::Runtime) << c.what;
      EXPECT_TRUE(error.text().starts_with(c.detail)) << c.what << ": " << error.text();
    }
  }
  // No "started" message may go out before a usable manifest has been read.
  EXPECT_TRUE(events_.empty());

  struct ConfigCase {
    const char* what;
    std::function<void(UpdaterConfig&)> change;
    const char* detail;
  };
  // Each change breaks one setting and leaves the rest usable, so the expected text can be tied to
  // it. The unreachable address still ends in /latest.json to get past the path check.
  const ConfigCase configs[] = {
      {"plain http", [](UpdaterConfig& c) { c.https_only = true; }, "not an https address"},
      {"other path", [](UpdaterConfig& c) { c.endpoint += ".bak"; }, "does not end in /latest.json"},
      {"no key", [](UpdaterConfig& c) { c.public_key.clear(); }, "no update public key"},
      {"bad key", [](UpdaterConfig& c) { c.public_key = "bm90IGEga2V5"; }, "public key is unusable"},
      {"unreachable", [](UpdaterConfig& c) { c.endpoint = "http://127.0.0.1:1/latest.json"; }, "could not be reached"},
  };
  for (const auto& c : configs) {
    // Works on a copy, so one case's broken setting doesn't carry over to the next.
    UpdateSetup changed = setup_;
    c.change(changed.config);
    auto result = check_update(changed);
    ASSERT_FALSE(result) << c.what;
    EXPECT_NE(result.error().text().find(c.detail), std::string::npos) << c.what << ": " << result.error().text();
  }
}

TEST_F(UpdateFlowTest, AGoodUpdateIsSwappedInAndRestarts) {
  LogWatch log;
  // Pieces of 40 bytes make the body arrive over several writes, which exercises the running sums.
  publish("1.0.12", release_signature(package_), Route{200, pieces_of(package_, 40), true});
  auto outcome = install();
  ASSERT_TRUE(outcome) << fmt_app_error(outcome.error());
  EXPECT_EQ(*outcome, InstallOutcome::restart_requested);

  expect_download_messages(package_.size(), package_.size());
  EXPECT_EQ(read_file(app_ / "bin/tolvo-dunmo"), "new program");
  EXPECT_EQ(read_file(app_ / "share/new.txt"), "new");
  // Proves a swap of the whole folder: unpacking over the old tree would have left this file
  // behind.
  EXPECT_FALSE(fs::exists(app_ / "share/old.txt"));
  EXPECT_EQ(restarted_, std::vector<fs::path>{app_ / "bin/tolvo-dunmo"});
  // The new program must already be at the install path when the start is requested.
  EXPECT_EQ(program_at_start_, "new program");
  // The old tree is kept beside until the new version, once started, clears it away.
  EXPECT_EQ(trees_at_start_, 2);
  EXPECT_EQ(trees_beside(), 2);
  // Plays the new version's clean-up at start-up, which takes the count from 2 back to 1.
  install::remove_leftover_trees({app_, "bin/tolvo-dunmo"});
  EXPECT_EQ(trees_beside(), 1);

  const auto requests = server_.requests();
  // Exactly one manifest request and then one package request: installing reads the manifest once.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, package_path);
  EXPECT_EQ(requests[1].accept, "application/octet-stream");
  bool logged = false;
  // Collects all log lines only to show them if the expected one is missing.
  std::string seen;
  for (const auto& record : log.records()) {
    seen += record.target + ": " + record.message + "\n";
    logged |= record.target == log_target && record.level == "INFO" && record.message.starts_with("installing update") &&
              record.message.find("1.0.12") != std::string::npos;
  }
  EXPECT_TRUE(logged) << seen;
}

TEST_F(UpdateFlowTest, WithoutContentLengthTheTotalIsNull) {
  // The last route field, false, leaves out Content-Length. The total is then null, but the
  // progress sums must still reach the real size.
  publish("1.0.12", release_signature(package_), Route{200, pieces_of(package_, 64), false});
  auto outcome = install();
  ASSERT_TRUE(outcome) << fmt_app_error(outcome.error());
  expect_download_messages(nullptr, package_.size());
}

TEST_F(UpdateFlowTest, ARefusedSignatureInstallsNothing) {
  std::string tampered = package_;
  // Changes one bit in the middle and keeps the length, so the download looks complete and only
  // verification can notice.
  tampered[tampered.size() / 2] ^= 0x20;
  struct Case {
    const char* what;
    std::string signature;
    std::string served;
  };
  const Case cases[] = {
      {"tampered package", release_signature(package_), tampered},
      {"signed by another key", other_->sign(package_), package_},
  };
  for (const auto& c : cases) {
    // The last message is checked below, so messages from the case before must not remain.
    events_.clear();
    publish("1.0.12", c.signature, Route{200, {c.served}, true});
    auto outcome = install();
    ASSERT_FALSE(outcome) << c.what;
    EXPECT_EQ(outcome.error().kind(), ErrorKind::UpdateRejected) << c.what;
    EXPECT_EQ(to_ipc_error(outcome.error()), signature_text) << c.what;
    // Verification needs the whole package, so the refusal comes after "installing" has been sent.
    EXPECT_EQ(kinds().back(), "installing") << c.what;
    expect_untouched_tree();
  }
}

TEST_F(UpdateFlowTest, TheSignatureMustNameTheOfferedVersion) {
  struct Case {
    const char* trusted_comment;
    bool installs;
  };
  // All these signatures are good for the package; only the signed comment differs. It is split at
  // tabs, and one field must be exactly "version:" plus the offered text. So 1.0.120 is no match,
  // "preversion:" is another field, a space doesn't start a new field, and +rebuild counts as a
  // difference here although it doesn't in version order.
  const Case cases[] = {
      {"version:1.0.12", true},
      {"timestamp:1765000000\tfile:tolvo.tar.gz\tversion:1.0.12", true},
      // An older release's package offered under a higher number.
      {"timestamp:1765000000\tversion:1.0.10", false},
      {"release", false},
      {"version:", false},
      {"version:1.0.120", false},
      {"preversion:1.0.12", false},
      {"version:1.0.12 version:1.0.10", false},
      {"version:1.0.12+rebuild", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trusted_comment);
    events_.clear();
    // The successful cases record a start, which expect_untouched_tree would otherwise report in
    // the refused cases that follow.
    restarted_.clear();
    publish("1.0.12", trusted_->sign(package_, false, c.trusted_comment), Route{200, {package_}, true});
    auto outcome = install();
    if (c.installs) {
      ASSERT_TRUE(outcome) << fmt_app_error(outcome.error());
      EXPECT_EQ(read_file(app_ / "bin/tolvo-dunmo"), "new program");
      // Back to the old program for the next case.
      write_file(app_ / "bin/tolvo-dunmo", "old program");
      // Only the two files that expect_untouched_tree reads are restored; share/new.txt from the
      // installed package stays in the tree.
      write_file(app_ / "share/old.txt", "old");
      continue;
    }
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), ErrorKind::UpdateRejected) << outcome.error().text();
    EXPECT_EQ(to_ipc_error(outcome.error()), signature_text);
    expect_untouched_tree();
  }
}

TEST_F(UpdateFlowTest, DownloadAndInstallFailuresAreRuntimeErrors) {
  publish("1.0.12", release_signature(package_), Route{404, {"gone"}, true});
  auto outcome = install();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().text(), "update failed: Download request failed with status: 404");
  // A refused download fails before "started", so the page sees an error without any progress.
  EXPECT_TRUE(events_.empty());
  expect_untouched_tree();

  // Signed, but not an install tree of this program.
  const auto stray = as_text(testing::make_tar_gz({testing::file("readme.txt", "hi")}));
  publish("1.0.12", release_signature(stray), Route{200, {stray}, true});
  outcome = install();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(outcome.error().text(), "update failed: the package does not contain the program at bin/tolvo-dunmo");
  expect_untouched_tree();

  const auto escaping = as_text(testing::make_tar_gz({testing::file("../evil", "x")}));
  publish("1.0.12", release_signature(escaping), Route{200, {escaping}, true});
  outcome = install();
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().text().find("climbs out"), std::string::npos) << outcome.error().text();
  // Checks the place where "../evil" would land if it were unpacked in a folder directly beside
  // the install.
  EXPECT_FALSE(fs::exists(app_.parent_path() / "evil"));
  expect_untouched_tree();
}

TEST_F(UpdateFlowTest, AFailedStartPutsThePreviousVersionBack) {
  // Set after SetUp, yet read by the start lambda when it runs, so the swap itself still goes
  // through first.
  start_failure_ = "the new version could not be started: Exec format error";
  publish("1.0.12", release_signature(package_), Route{200, {package_}, true});
  auto outcome = install();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(outcome.error().text(),
            "update failed: the new version could not be started: Exec format error; the previous version was put back");
  // Shows that the failure came after the swap: the new program was in place, and the checks below
  // prove the old tree came back.
  EXPECT_EQ(program_at_start_, "new program");
  EXPECT_EQ(read_file(app_ / "bin/tolvo-dunmo"), "old program");
  EXPECT_TRUE(fs::exists(app_ / "share/old.txt"));
  EXPECT_FALSE(fs::exists(app_ / "share/new.txt"));
  // The rolled-back tree must not stay behind as a leftover: only the install folder remains.
  EXPECT_EQ(trees_beside(), 1);
}

TEST_F(UpdateFlowTest, ATricklingServerIsCutOffAtTheTimeLimit) {
  // The limits cover a whole transfer. With a byte every 100 ms the connection is never idle for
  // long, so a limit on silence alone would not end it; at 300 ms only a few bytes have arrived.
  setup_.config.manifest_time_limit = std::chrono::milliseconds(300);
  setup_.config.package_time_limit = std::chrono::milliseconds(300);
  // A byte at a time, every tenth of a second: whole bodies would take tens of seconds.
  const auto trickle = [](const std::string& body) {
    return Route{200, pieces_of(body, 1), true, std::chrono::milliseconds(100)};
  };
  publish("1.0.12", release_signature(package_), trickle(package_));
  auto outcome = install();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), ErrorKind::Runtime);
  EXPECT_NE(outcome.error().text().find("did not finish within 300 ms"), std::string::npos) << outcome.error().text();
  const auto seen = kinds();
  // An unfinished download must not get as far as announcing the install.
  EXPECT_EQ(std::find(seen.begin(), seen.end(), "installing"), seen.end());
  expect_untouched_tree();

  // Now the manifest itself trickles, so both commands must hit the manifest limit.
  server_.set(manifest_path, trickle(manifest_for("1.0.12", release_signature(package_))));
  for (bool installing : {false, true}) {
    const auto error = installing ? install().error() : check_update(setup_).error();
    EXPECT_EQ(error.kind(), ErrorKind::Runtime);
    EXPECT_NE(error.text().find("did not finish within 300 ms"), std::string::npos) << error.text();
  }
}

TEST_F(UpdateFlowTest, NothingOfferedRepliesNoUpdateWithoutMessages) {
  // The running version is offered again; together with the 204 below, this covers both ways of
  // having nothing to install.
  publish("1.0.11", release_signature(package_), Route{200, {package_}, true});
  auto outcome = install();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, InstallOutcome::no_update);
  server_.set(manifest_path, Route{204, {}, false});
  outcome = install();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, InstallOutcome::no_update);
  EXPECT_TRUE(events_.empty());
  // With no update, the package must not be requested at all.
  for (const auto& request : server_.requests()) EXPECT_EQ(request.path, manifest_path);
  expect_untouched_tree();
}

TEST(InstallTree, StartUpRemovesOnlyWhatAnUpdateLeft) {
  TempHome home;
  const fs::path parent = home.root() / "opt";
  write_file(parent / "tolvo-dunmo/bin/tolvo-dunmo", "x");
  // A leftover is named after the install folder: a dot, the folder name, ".update-" and an id.
  // Both an old tree and a half-unpacked one match, whatever they contain.
  write_file(parent / ".tolvo-dunmo.update-0123456789ab/bin/tolvo-dunmo", "old");
  write_file(parent / ".tolvo-dunmo.update-ba9876543210/share/half", "unpacked, never swapped in");
  // Near misses that must stay: a name that only begins alike, another program's leftover, and an
  // unrelated folder.
  for (const char* kept : {".tolvo-dunmo-notes/a", ".other.update-0123456789ab/a", "other/a"}) {
    write_file(parent / kept, "kept");
  }
  install::remove_leftover_trees({parent / "tolvo-dunmo", "bin/tolvo-dunmo"});
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(parent)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"tolvo-dunmo", ".tolvo-dunmo-notes", ".other.update-0123456789ab", "other"}));
  EXPECT_EQ(read_file(parent / "tolvo-dunmo/bin/tolvo-dunmo"), "x");
}

TEST(InstallTree, OnlyATreeTheUserOwnsCanUpdateItself) {
  TempHome home;
  write_file(home.root() / "app/bin/tolvo-dunmo", "x");
  auto own = install::install_tree_of(home.root() / "app/bin/tolvo-dunmo");
  ASSERT_TRUE(own) << own.error();
  // The tree's folder is two levels above the program, and the executable is kept relative to it:
  // app/bin/tolvo-dunmo gives "app" and "bin/tolvo-dunmo".
  EXPECT_EQ(own->folder, home.root() / "app");
  EXPECT_EQ(own->executable, fs::path("bin/tolvo-dunmo"));

  // System locations have the same bin/ layout as an own tree, so they must be told apart by where
  // they are; the error points to the package manager.
  for (const char* path : {"/usr/bin/tolvo-dunmo", "/usr/local/bin/tolvo-dunmo", "/bin/tolvo-dunmo"}) {
    auto system = install::install_tree_of(path);
    ASSERT_FALSE(system) << path;
    EXPECT_NE(system.error().find("package manager"), std::string::npos) << system.error();
  }
  // The program sits in src/ instead of bin/, so the layout doesn't match an install and replacing
  // the folder is refused.
  auto build_tree = install::install_tree_of(home.root() / "build/src/tolvo-dunmo");
  ASSERT_FALSE(build_tree);
  EXPECT_NE(build_tree.error().find("not an installed tree"), std::string::npos);
}

}  // namespace
}  // namespace tolvo::updates
