/*
 * Drives capture_and_read with fakes for the roster, the screen permission, the screen and the
 * name reader. A capture passes through them in turn: the roster and permission are checked, a
 * region around the pointer is captured, the names read from it are matched against the roster,
 * and the chosen one gets a user, by roster id or by a lookup. The fakes count their calls, so the
 * tests check not only the result but also which refreshes, prompts and captures took place on the
 * way.
 */
#include "src/capture/capture_and_read.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>

#include "src/state/app_state.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::capture {
namespace {

using players::RosterPlayer;
using RosterAnswer = Result<std::vector<RosterPlayer>, AppError>;

// Plays back scripted roster checks and counts each call. The check and the snapshot have separate
// data, so a test can have a player appear only after a refresh.
class FakeRoster final : public RosterAccess {
 public:
  std::deque<RosterAnswer> answers;  // the last one repeats
  std::vector<RosterPlayer> fresh_roster;
  bool refresh_answer = true;
  int checks = 0, linked_refreshes = 0, roster_refreshes = 0, snapshots = 0;

  RosterAnswer check_capture_roster() override {
    ++checks;
    // Copied before the pop, which would destroy it. The deque must hold at least one answer,
    // which the fixture's constructor provides.
    RosterAnswer answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }
  void refresh_linked_account() override { ++linked_refreshes; }
  bool refresh_roster() override {
    ++roster_refreshes;
    return refresh_answer;
  }
  std::vector<RosterPlayer> snapshot_roster() override {
    ++snapshots;
    return fresh_roster;
  }
};

// Stands in for the screen permission. Calling request() does not change granted, so access stays
// denied over repeated captures until a test changes it.
class FakeAccess final : public ScreenAccess {
 public:
  bool granted = true;
  Result<void, std::string> open_answer = Ok{};
  int requests = 0, opens = 0;

  bool preflight() override { return granted; }
  void request() override { ++requests; }
  Result<void, std::string> open_settings() override {
    ++opens;
    return open_answer;
  }
};

struct CaptureCall {
  std::uint32_t id;
  std::int32_t left, top;
  std::uint32_t width, height;
  bool operator==(const CaptureCall&) const = default;
};

// Holds a list of displays and returns blank images of the right size. The captured field keeps
// the last region asked for, and stays empty if the capture never got that far.
class FakeScreen final : public ScreenSource {
 public:
  std::vector<system::DisplayInfo> displays{{1, {0, 0, 1440, 900}, 1.0f, true}};
  std::optional<std::string> list_failure;
  std::optional<std::string> capture_failure;
  bool gone_before_capture = false;
  int listings = 0;
  std::optional<CaptureCall> captured;

  Result<std::vector<std::uint32_t>, std::string> display_ids() override {
    if (list_failure) return Err(*list_failure);
    // The first listing still shows the display and later ones are empty, as if it was unplugged
    // between finding the pointer and capturing. The counter moves only when this flag is set.
    if (gone_before_capture && listings++ > 0) return std::vector<std::uint32_t>{};
    std::vector<std::uint32_t> ids;
    for (const auto& d : displays) ids.push_back(d.id);
    return ids;
  }
  std::optional<system::DisplayInfo> display_info(std::uint32_t id) override {
    for (const auto& d : displays) {
      if (d.id == id) return d;
    }
    return std::nullopt;
  }
  Result<image::RgbaImage, std::string> capture_region(std::uint32_t id, std::int32_t left, std::int32_t top,
                                                       std::uint32_t width, std::uint32_t height) override {
    // Recorded before the failure check, so a capture that fails still shows which region was
    // asked for.
    captured = CaptureCall{id, left, top, width, height};
    if (capture_failure) return Err(*capture_failure);
    // Reads the optional unchecked, so the id has to be one of the listed displays.
    const float scale = display_info(id)->scale_factor;
    // The region is in points and the image in pixels: 300 x 100 at scale 2 gives 600 x 200.
    return image::RgbaImage(static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale));
  }
};

// Ignores the picture and returns the scripted readings, but notes the image size so a test can
// check the scaling.
class FakeReader final : public NameReader {
 public:
  std::vector<ocr::paddle::Reading> readings;
  std::optional<AppError> failure;
  std::uint32_t seen_width = 0, seen_height = 0;

  Result<std::vector<ocr::paddle::Reading>, AppError> read(const image::RgbImage& image) override {
    seen_width = image.width;
    seen_height = image.height;
    if (failure) return Err(*failure);
    return readings;
  }
};

// One name per line, lines 16 pixels apart, boxes 12 pixels high.
std::vector<ocr::paddle::Reading> lines_of(std::initializer_list<const char*> names) {
  std::vector<ocr::paddle::Reading> out;
  // Starts at 2 and steps by 16, so the third name has its box at y 34.
  std::uint32_t y = 2;
  for (const char* name : names) {
    out.push_back({name, {10, y, 90, 12}});
    y += 16;
  }
  return out;
}

// Holds the fakes and the state that must last over several capture() calls. The default roster
// has the player's own entry and Builderman with id 22.
class CaptureAndRead : public ::testing::Test {
 public:
  CaptureAndRead() { roster.answers = {std::vector<RosterPlayer>{me, {22, "Builderman"}}}; }

  Result<overlay::CaptureResult, AppError> capture(std::int32_t x = 700, std::int32_t y = 400) {
    // Built anew for each call, but it refers to the fixture's fakes and to asked, so what one
    // capture leaves behind is seen by the next.
    CaptureServices services{app, roster, access, screen, reader,
                             [this](std::string_view name) -> std::optional<cache::RobloxUser> {
                               resolved.emplace_back(name);
                               cache::RobloxUser user;
                               // Differs from the roster's id 22, so the id in a result tells
                               // whether the user came from the roster or from this lookup.
                               user.id = 99;
                               user.name = user.display_name = std::string(name);
                               return user;
                             },
                             asked};
    return capture_and_read(services, x, y);
  }

  const RosterPlayer me{1, "MyOwnName"};
  state::AppState app{config::default_settings(), config::default_keybinds()};
  FakeRoster roster;
  FakeAccess access;
  FakeScreen screen;
  FakeReader reader;
  std::atomic<bool> asked{false};
  std::vector<std::string> resolved;
};

TEST_F(CaptureAndRead, ReadsTheRosterSpellingAndTheRegionAroundThePointer) {
  reader.readings = lines_of({"builderman"});
  auto result = capture();
  ASSERT_TRUE(result) << debug_form(result.error());
  EXPECT_EQ(result->candidate.username, "Builderman");
  ASSERT_TRUE(result->user);
  EXPECT_EQ(result->user->id, 22u);
  EXPECT_TRUE(resolved.empty());
  EXPECT_TRUE(result->alternates.empty());
  // The default region is 300 x 100 and centred on the pointer: 700 - 150 = 550 and 400 - 50 =
  // 350.
  EXPECT_EQ(result->region, (ocr::ScreenRect{550, 350, 300, 100}));
  EXPECT_EQ(screen.captured, (CaptureCall{1, 550, 350, 300, 100}));
  EXPECT_EQ(roster.roster_refreshes, 0);
}

TEST_F(CaptureAndRead, ARosterNameWithoutIdIsResolvedByName) {
  roster.answers = {std::vector<RosterPlayer>{me, {std::nullopt, "Builderman"}}};
  // The digit 1 stands where the roster has an l, so the match has to allow for a misread letter;
  // the lookup is then given the roster's spelling.
  reader.readings = lines_of({"Bui1derman"});
  auto result = capture();
  ASSERT_TRUE(result) << debug_form(result.error());
  EXPECT_EQ(resolved, std::vector<std::string>{"Builderman"});
  ASSERT_TRUE(result->user);
  EXPECT_EQ(result->user->id, 99u);
}

TEST_F(CaptureAndRead, PreconditionsRetryOnceAfterTheMatchingRefresh) {
  const AppError no_server(ErrorKind::NoServer), not_linked(ErrorKind::NotLinked), not_in_game(ErrorKind::NotInGame);
  const RosterAnswer ok = std::vector<RosterPlayer>{me, {22, "Builderman"}};
  struct Case {
    const char* name;
    std::deque<RosterAnswer> answers;
    std::optional<ErrorKind> expected_error;
    // The expected number of calls. Being not linked costs a refresh of the link and of the
    // roster, being not in game only the latter, and no case gets a third check.
    int checks, linked_refreshes, roster_refreshes;
  };
  const Case cases[] = {
      {"no server: no refresh", {Err(no_server)}, ErrorKind::NoServer, 1, 0, 0},
      {"not linked, linked after refresh but not in the roster", {Err(not_linked), Err(not_in_game)},
       ErrorKind::NotInGame, 2, 1, 1},
      {"not linked, then fine", {Err(not_linked), ok}, std::nullopt, 2, 1, 1},
      {"not in game twice", {Err(not_in_game), Err(not_in_game)}, ErrorKind::NotInGame, 2, 0, 1},
      {"not in game, then fine", {Err(not_in_game), ok}, std::nullopt, 2, 0, 1},
  };
  for (const auto& c : cases) {
    // A new fake sets the counters back to zero for each case.
    roster = FakeRoster{};
    roster.answers = c.answers;
    reader.readings = lines_of({"Builderman"});
    auto result = capture();
    if (c.expected_error) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().kind(), *c.expected_error) << c.name;
      // A failed precondition must stop the run before anything on the screen is captured.
      EXPECT_FALSE(screen.captured) << c.name;
    } else {
      EXPECT_TRUE(result) << c.name;
    }
    EXPECT_EQ(roster.checks, c.checks) << c.name;
    EXPECT_EQ(roster.linked_refreshes, c.linked_refreshes) << c.name;
    EXPECT_EQ(roster.roster_refreshes, c.roster_refreshes) << c.name;
    // Cleared so that a capture from a successful case is not taken for one by the next failing
    // case.
    screen.captured.reset();
  }
}

TEST_F(CaptureAndRead, ScreenAccessIsRequestedOnceThenTheSettingsAreOpened) {
  access.granted = false;
  access.open_answer = Err(std::string("no settings pane here"));
  testing::LogWatch log;

  // The first attempt asks for access and sets the asked flag; the second and third find it set
  // and open the settings instead, which gives 1 request and 2 openings.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto result = capture();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::ScreenAccess);
  }
  EXPECT_EQ(access.requests, 1);
  EXPECT_EQ(access.opens, 2);
  EXPECT_TRUE(asked.load());
  EXPECT_FALSE(screen.captured);

  // Each failed opening is logged as a warning, while the caller still gets the ScreenAccess error
  // and not the opening failure.
  int warnings = 0;
  for (const auto& record : log.records()) {
    warnings += record.target == access_target &&
                record.message == "could not open the Screen Recording settings: no settings pane here";
  }
  EXPECT_EQ(warnings, 2);
}

TEST_F(CaptureAndRead, GrantedAccessAsksNothing) {
  reader.readings = lines_of({"Builderman"});
  ASSERT_TRUE(capture());
  // Neither counter goes below zero, so a sum of zero means both are zero.
  EXPECT_EQ(access.requests + access.opens, 0);
  EXPECT_FALSE(asked.load());
}

TEST_F(CaptureAndRead, NoCandidatesMeansNoUsernameWithoutARefresh) {
  // The reading has no characters that could form a username, so there is no name a newer roster
  // might match and no refresh is tried.
  reader.readings = lines_of({"!!"});
  auto result = capture();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::NoUsername);
  EXPECT_EQ(roster.roster_refreshes, 0);
}

TEST_F(CaptureAndRead, AnUnmatchedNameRefreshesTheRosterOnce) {
  reader.readings = lines_of({"NewcomerPlayer"});
  // Only the snapshot taken after the refresh has the newcomer; the roster check goes on returning
  // the old list.
  roster.fresh_roster = {me, {33, "NewcomerPlayer"}};

  auto found = capture();
  ASSERT_TRUE(found) << debug_form(found.error());
  EXPECT_EQ(found->candidate.username, "NewcomerPlayer");
  EXPECT_EQ(roster.roster_refreshes, 1);
  EXPECT_EQ(roster.snapshots, 1);

  // The check still gives the roster without the newcomer, so this capture needs a refresh again,
  // and now that one fails.
  roster.refresh_answer = false;
  auto missing = capture();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotInServer);
  EXPECT_EQ(roster.roster_refreshes, 2);
  EXPECT_EQ(roster.snapshots, 1);  // a failed refresh keeps the first (empty) result
}

TEST_F(CaptureAndRead, SixMatchesGiveOneChosenAndFourAlternates) {
  std::vector<RosterPlayer> six{me};
  for (const char* name : {"AlphaOne", "BravoTwo", "CharlieThree", "DeltaFour", "EchoFive", "FoxtrotSix"}) {
    // Without ids each user would need a lookup, which makes the count of resolved names below
    // meaningful.
    six.push_back({std::nullopt, name});
  }
  roster.answers = {six};
  reader.readings = lines_of({"AlphaOne", "BravoTwo", "CharlieThree", "DeltaFour", "EchoFive", "FoxtrotSix"});
  auto result = capture();
  ASSERT_TRUE(result) << debug_form(result.error());
  ASSERT_EQ(result->alternates.size(), 4u);
  std::vector<std::string> all{result->candidate.username};
  for (const auto& a : result->alternates) all.push_back(a.username);
  // Five different names out of six matches: no name is repeated among the chosen one and the
  // alternates, and the sixth is dropped.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 5u);
  EXPECT_EQ(resolved.size(), 1u);  // only the chosen name is resolved
}

TEST_F(CaptureAndRead, ThePointerIsScoredInImagePixelsOnAScaledDisplay) {
  screen.displays = {{1, {0, 0, 1440, 900}, 2.0f, true}};
  // Centred on the pointer in image pixels: (150, 50) points = (300, 100) pixels of a 600 x 200 image.
  reader.readings = {{"Builderman", {250, 94, 100, 12}}, {"MyOwnName", {100, 2, 100, 12}}};
  auto result = capture();
  ASSERT_TRUE(result) << debug_form(result.error());
  EXPECT_EQ(reader.seen_width, 600u);
  EXPECT_EQ(reader.seen_height, 200u);
  EXPECT_EQ(result->candidate.username, "Builderman");
  // The Builderman box has its centre at 250 + 50 = 300 and 94 + 6 = 100, right on the pointer.
  // Measured from the unscaled point (150, 50), the distance could not be zero.
  EXPECT_FLOAT_EQ(result->candidate.centre_distance, 0.0f);
}

TEST_F(CaptureAndRead, FailuresOfTheScreenAndTheReaderComeBackAsErrors) {
  struct Case {
    const char* name;
    // Gets the fixture after it has been reset, and changes the one thing that makes this case
    // fail.
    std::function<void(CaptureAndRead&)> arrange;
    // The pointer's x. The only display is 1440 wide, so 700 lies on it and 5000 does not.
    std::int32_t px;
    AppError expected;
  };
  const Case cases[] = {
      {"display list fails", [](auto& t) { t.screen.list_failure = "no X display"; }, 700,
       AppError(ErrorKind::Capture, "no X display")},
      {"capture fails", [](auto& t) { t.screen.capture_failure = "BadMatch"; }, 700,
       AppError(ErrorKind::Capture, "BadMatch")},
      {"pointer on no display", [](auto&) {}, 5000, AppError(ErrorKind::NoDisplay)},
      {"display gone before the capture", [](auto& t) { t.screen.gone_before_capture = true; }, 700,
       AppError(ErrorKind::NoDisplay)},
      {"zero width", [](auto& t) {
         auto settings = t.app.settings.read();
         settings.capture.width = 0;
         t.app.settings.replace(settings);
       }, 700, AppError(ErrorKind::EmptyRegion)},
      {"models missing", [](auto& t) { t.reader.failure = AppError(ErrorKind::ModelMissing, "det.onnx: absent"); },
       700, AppError(ErrorKind::ModelMissing, "det.onnx: absent")},
  };
  for (const auto& c : cases) {
    // Everything a case may have changed is put back first, including the settings, or the zero
    // width would also break the case that comes after it.
    screen = FakeScreen{};
    reader = FakeReader{};
    reader.readings = lines_of({"Builderman"});
    app.settings.replace(config::default_settings());
    c.arrange(*this);
    auto result = capture(c.px, 400);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tolvo::capture
