/*
 * Runs the capture job from start to finish against fakes and checks what it does and in what
 * order. The fakes write its acts into a shared journal, and hooks inside them let a test raise
 * the ticket at a chosen moment, as a newer press would. A job places and shows the card, sends
 * Capturing and Analyzing, reads, then sends Done or Error; after a Done, lookups can lead to a
 * second, richer Done. Once its ticket is no longer the latest, a job drops its remaining visible
 * acts, though a history entry may still be written.
 */
#include "src/pipeline/run_capture_job.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "src/state/app_state.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::pipeline {
namespace {

using overlay::OverlayState;

// Everything the job does that the user could notice, in order.
struct Journal {
  // Held by add, has and position, so that a line added from another thread cannot overlap a
  // search.
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  bool has(const std::string& line) {
    std::lock_guard lock(mutex);
    return std::ranges::find(lines, line) != lines.end();
  }
  // A missing line gives lines.size(), one past the last index. A less-than check between two
  // positions therefore fails when its left line is missing, but not when only the right one is.
  std::ptrdiff_t position(const std::string& line) {
    std::lock_guard lock(mutex);
    return std::ranges::find(lines, line) - lines.begin();
  }
};

// Used both by the fake panel and by the expectations, so the two texts agree; the cast drops any
// fraction of a pixel.
std::string move_line(overlay::PhysicalPoint at) {
  return "move " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y));
}

// The last branch takes whatever stage is left and reads its message, so a new stage without a
// message would not compile until it gets a branch of its own.
std::string stage_name(const OverlayState& state) {
  return std::visit(
      [](const auto& stage) -> std::string {
        using S = std::decay_t<decltype(stage)>;
        if constexpr (std::is_same_v<S, OverlayState::Capturing>) return "capturing";
        else if constexpr (std::is_same_v<S, OverlayState::Analyzing>) return "analyzing";
        else if constexpr (std::is_same_v<S, OverlayState::Done>) return "done";
        else return "error: " + stage.message;
      },
      state.stage);
}

class FakePanel final : public overlay::OverlayPanel {
 public:
  explicit FakePanel(Journal& journal) : journal_(journal) {}

  // Set by the test before the job runs; show_overlay_panel does not change it, so a second run in
  // the same test finds the same starting state.
  bool visible = false;
  double height = 100;  // the card's window, as last sized
  std::optional<AppError> move_failure;
  std::vector<OverlayState> emitted;
  // Called after the state has been written to the journal and to emitted, so a press made from
  // here comes too late to stop that state.
  std::function<void(const std::string& stage)> during_emit;

  Result<void, AppError> ensure_overlay_panel() override {
    journal_.add("ensure");
    return Ok{};
  }
  Result<bool, AppError> is_visible() override { return visible; }
  // Only records the request. The height field keeps its own value, so window_size can report
  // something other than what the job asked for, and the job has to place the card by the reported
  // height.
  Result<void, AppError> set_size(double w, double h) override {
    journal_.add("size " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    return Ok{};
  }
  overlay::LogicalSize window_size() override { return {416, height}; }
  Result<void, AppError> move_overlay(overlay::PhysicalPoint at) override {
    // Checked before the journal is written, so a refused move leaves no line.
    if (move_failure) return Err(*move_failure);
    journal_.add(move_line(at));
    return Ok{};
  }
  void show_overlay_panel() override { journal_.add("show"); }
  void spawn_close_key_sync() override { journal_.add("close key sync"); }
  Result<void, std::string> emit_overlay_state(const OverlayState& state) override {
    journal_.add(stage_name(state));
    emitted.push_back(state);
    if (during_emit) during_emit(stage_name(state));
    return Err(std::string("page not loaded"));  // the job must not care
  }
  void schedule_auto_hide(std::chrono::nanoseconds delay) override {
    // Written in whole milliseconds, the unit of dismiss_after_ms, so a test can compare the two
    // directly.
    journal_.add("auto hide " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()));
  }
  void close_overlay() override { journal_.add("close"); }

 private:
  Journal& journal_;
};

class FakeMonitors final : public MonitorQuery {
 public:
  // In points; at scale 2 this is the 2880 x 1800 pixel work area that the placement tests below
  // use.
  Result<std::optional<ShellMonitor>, std::string> answer = std::optional<ShellMonitor>(ShellMonitor{0, 0, 1440, 900, 2});
  Result<std::optional<ShellMonitor>, std::string> monitor_from_point(double, double) override { return answer; }
};

class FakeClipboard final : public Clipboard {
 public:
  explicit FakeClipboard(Journal& journal) : journal_(journal) {}
  // Records the text and runs the hook, then fails. The success test still expects a Done after
  // the write, so a failed copy must not end the job.
  Result<void, std::string> write_text(const std::string& text) override {
    journal_.add("clipboard " + text);
    if (during_write) during_write();
    return Err(std::string("no clipboard owner"));
  }
  std::function<void()> during_write;

 private:
  Journal& journal_;
};

ocr::Candidate candidate(std::string name, float score) {
  ocr::Candidate c;
  c.username = std::move(name);
  // Copied from the username field because name has already been moved from.
  c.raw = c.username;
  c.score = score;
  return c;
}

// Holds one successful reading, the fakes and the switches that change their behaviour. The job's
// callbacks look at these members when they are called, so a test changes a member first and then
// calls run().
class CaptureJobTest : public ::testing::Test {
 public:
  CaptureJobTest() {
    result.candidate = candidate("Builderman", 2.9f);
    // Two of the four differ from the chosen name only in upper and lower case. They are there to
    // be dropped when the job stores its list, which leaves three names with the chosen one first.
    result.alternates = {candidate("builderMAN", 2.5f), candidate("Roblox", 2.4f), candidate("BUILDERMAN", 2.3f),
                         candidate("Guest1234x", 2.2f)};
    result.user = cache::RobloxUser{};
    result.user->id = 156;
    result.user->name = result.user->display_name = "Builderman";
    result.region = {550, 350, 300, 100};
    result.elapsed_ms = 321;
    set([](config::Settings& s) {
      s.behaviour.overlay_position = config::OverlayPosition::topLeft;
      s.behaviour.dismiss_after_ms = 6000;
    });
  }

  // Reads the settings into a local, changes them and puts them back as a whole. The change lasts
  // for the rest of the test, including later rounds of a loop.
  void set(const std::function<void(config::Settings&)>& change) {
    auto settings = app.settings.read();
    change(settings);
    app.settings.replace(settings);
  }

  // A job holding the latest ticket.
  void run(bool in_roblox = true) {
    // fetch_add returns the old value, so with the counter at 41 both the counter and the job end
    // up at 42, and the job counts as the latest.
    const CaptureJob job{700, 400, ticket.fetch_add(1) + 1, in_roblox};
    JobServices services{app,
                         monitors,
                         panel,
                         [this](std::int32_t x, std::int32_t y) -> Result<overlay::CaptureResult, AppError> {
                           journal.add("capture at " + std::to_string(x) + "," + std::to_string(y));
                           // Runs after the journal line and before the outcome is chosen, so it
                           // stands for something that happens while the screen is being read.
                           if (during_capture) during_capture();
                           // A set failure wins over the prepared result.
                           if (failure) return Err(*failure);
                           return result;
                         },
                         clipboard,
                         [this]() -> std::optional<UserLookups> {
                           // An empty answer means that there is nothing to look users up with;
                           // the job must then do without the second Done.
                           if (!lookups_ready) return std::nullopt;
                           return UserLookups{[this](std::uint64_t id) -> std::optional<std::string> {
                                                journal.add("avatar " + std::to_string(id));
                                                return avatar;
                                              },
                                              [this](std::uint64_t id) -> std::optional<cache::UserProfile> {
                                                journal.add("profile " + std::to_string(id));
                                                // Runs before the profile is handed back, so a press
                                                // made here lands while the lookups are still under
                                                // way.
                                                if (during_profile) during_profile();
                                                return profile;
                                              }};
                         },
                         [this](history::HistoryEntry entry) { history.push_back(std::move(entry)); },
                         [this] {
                           journal.add("forget screen access");
                           if (during_forget) during_forget();
                         },
                         ticket};
    run_capture_job(services, job);
  }

  std::vector<std::string> stages() {
    std::vector<std::string> names;
    for (const auto& state : panel.emitted) names.push_back(stage_name(state));
    return names;
  }

  state::AppState app{config::default_settings(), config::default_keybinds()};
  // Declared before the panel and the clipboard, which keep a reference to it, so it outlives
  // both.
  Journal journal;
  FakePanel panel{journal};
  FakeMonitors monitors;
  FakeClipboard clipboard{journal};
  // Any start would do for the job, but the success test expects ticket=42 in the log for the
  // first run.
  std::atomic<std::uint64_t> ticket{41};
  overlay::CaptureResult result;
  std::optional<AppError> failure;
  std::function<void()> during_capture;
  std::function<void()> during_profile;
  std::function<void()> during_forget;
  bool lookups_ready = true;
  std::optional<std::string> avatar = "https://tr.rbxcdn.com/head.png";
  std::optional<cache::UserProfile> profile = cache::UserProfile{"2006-02-27T21:06:40.3Z", true};
  std::vector<history::HistoryEntry> history;
};

TEST_F(CaptureJobTest, AHiddenOverlayIsSizedPlacedAndShownBeforeTheStates) {
  // These counters outlive a single test, so only the difference across run() can be checked.
  const auto hides_before = overlay::AUTO_HIDE_GENERATION.load();
  const auto closes_before = overlay::CLOSE_GENERATION.load();
  // Left open on purpose: opening a hidden card has to start with the left part closed, and the
  // flag must be false afterwards.
  overlay::LEFT_PANEL_OPEN = true;
  run();
  EXPECT_EQ(overlay::AUTO_HIDE_GENERATION.load(), hides_before + 1);
  EXPECT_EQ(overlay::CLOSE_GENERATION.load(), closes_before + 1);
  EXPECT_FALSE(overlay::LEFT_PANEL_OPEN.load());
  // Scale 2: first placed at 832 x 224 physical pixels, then again at the height the window was given.
  const overlay::WorkArea area{0, 0, 2880, 1800, 2};
  const auto hidden_at = overlay::anchor_position(config::OverlayPosition::topLeft, area, 832, 224);
  // With topLeft the height plays no part, so both corners come out at (48, -16) and the journal
  // holds the same move line twice.
  const auto final_at = overlay::anchor_position(config::OverlayPosition::topLeft, area, 832, panel.height * 2);
  // Nine lines reach from preparing the panel to the start of the reading, which proves that the
  // card is on screen before the capture begins.
  const std::vector<std::string> opening(journal.lines.begin(), journal.lines.begin() + 9);
  EXPECT_EQ(opening, (std::vector<std::string>{"ensure", "size 416x112", move_line(hidden_at), move_line(final_at),
                                                "show", "close key sync", "capturing", "analyzing",
                                                "capture at 700,400"}));
}

TEST_F(CaptureJobTest, AVisibleOverlayKeepsItsSizeAndShiftsLeftForAnOpenLeftPart) {
  panel.visible = true;
  set([](config::Settings& s) { s.behaviour.overlay_position = config::OverlayPosition::center; });
  overlay::LEFT_PANEL_OPEN = true;
  run();
  // A centred card of 832 x 200 pixels starts at x = (2880 - 832) / 2 = 1024 and y = (1800 - 200)
  // / 2 = 800. The open left part takes 370 points, or 740 pixels at scale 2, so the window goes
  // to x = 284.
  const auto at = overlay::anchor_position(config::OverlayPosition::center, {0, 0, 2880, 1800, 2}, 832, panel.height * 2);
  EXPECT_FALSE(journal.has("size 416x112"));
  EXPECT_TRUE(journal.has(move_line({at.x - 740, at.y})));
  // The flag is shared with other tests, so it is put back to closed.
  overlay::LEFT_PANEL_OPEN = false;
}

TEST_F(CaptureJobTest, AnOverlayThatCannotOpenEndsTheJobAndClosesTheCard) {
  struct Case {
    const char* name;
    std::function<void(CaptureJobTest&)> arrange;
    std::string logged;
  };
  const Case cases[] = {
      {"no monitor", [](auto& t) { t.monitors.answer = std::optional<ShellMonitor>{}; }, "no display"},
      {"shell failure", [](auto& t) { t.monitors.answer = Err(std::string("main loop gone")); }, "main loop gone"},
      {"move fails", [](auto& t) { t.panel.move_failure = AppError::runtime("move refused"); }, "move refused"},
  };
  for (const auto& c : cases) {
    journal.lines.clear();
    panel.emitted.clear();
    // The fakes go back to their working state before arrange breaks one of them; otherwise the
    // fault of one case would carry over into the next.
    panel.move_failure.reset();
    monitors = FakeMonitors{};
    c.arrange(*this);
    testing::LogWatch log;
    run();
    EXPECT_TRUE(panel.emitted.empty()) << c.name;
    EXPECT_FALSE(journal.has("show")) << c.name;
    EXPECT_FALSE(journal.has("capture at 700,400")) << c.name;
    // The close comes last, so nothing is done to the card after it.
    EXPECT_EQ(journal.lines.back(), "close") << c.name;
    bool logged = false;
    for (const auto& record : log.records()) {
      // Other records may be logged as well; one matching error is enough, and it has to name the
      // cause.
      logged |= record.level == "ERROR" && record.message.starts_with("capture overlay could not open: ") &&
                record.message.find(c.logged) != std::string::npos;
    }
    EXPECT_TRUE(logged) << c.name;
  }
}

TEST_F(CaptureJobTest, SuccessStoresTheChoiceCopiesBeforeDoneAndEnrichesTheSecondDone) {
  set([](config::Settings& s) { s.behaviour.copy_on_detect = true; });
  testing::LogWatch log;
  run();

  EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing", "done", "done"}));
  // The name has to be on its way to the clipboard before the card says that it is done.
  EXPECT_LT(journal.position("clipboard Builderman"), journal.position("done"));
  // The hide timer starts before the lookups, so slow lookups do not delay its start.
  EXPECT_LT(journal.position("auto hide 6000"), journal.position("avatar 156"));

  EXPECT_EQ(app.chosen.read(), result.candidate);
  const auto stored = app.alternates.read();
  std::vector<std::string> names;
  for (const auto& c : stored) names.push_back(c.username);
  EXPECT_EQ(names, (std::vector<std::string>{"Builderman", "Roblox", "Guest1234x"}));

  // The first Done carries the reading exactly as it came, without waiting for the avatar or the
  // profile.
  const auto& first = std::get<OverlayState::Done>(panel.emitted[2].stage).result;
  EXPECT_EQ(first, result);
  const auto& second = std::get<OverlayState::Done>(panel.emitted[3].stage).result;
  ASSERT_TRUE(second.user);
  EXPECT_EQ(second.user->avatar_url, avatar);
  EXPECT_EQ(second.user->created, profile->created);
  EXPECT_TRUE(second.user->is_banned);
  EXPECT_EQ(second.user->name, "Builderman");

  bool logged = false;
  for (const auto& record : log.records()) {
    // The log counts the four alternates as read, before the repeated spellings are dropped from
    // the stored list.
    logged |= record.message == "username capture read a name ticket=42 username=\"Builderman\" alternates=4 elapsed_ms=321";
  }
  EXPECT_TRUE(logged);
}

TEST_F(CaptureJobTest, ExactlyOneDoneWithoutLookups) {
  struct Case {
    const char* name;
    std::function<void(CaptureJobTest&)> arrange;
  };
  const Case cases[] = {
      {"verifyWithRoblox off", [](auto& t) { t.set([](config::Settings& s) { s.behaviour.verify_with_roblox = false; }); }},
      {"no user", [](auto& t) { t.result.user.reset(); }},
      {"no lookup cache", [](auto& t) { t.lookups_ready = false; }},
  };
  for (const auto& c : cases) {
    panel.emitted.clear();
    journal.lines.clear();
    c.arrange(*this);
    run();
    EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing", "done"})) << c.name;
    EXPECT_FALSE(journal.has("avatar 156")) << c.name;
    EXPECT_FALSE(journal.has("clipboard Builderman")) << c.name;  // copyOnDetect is off by default
  }
}

TEST_F(CaptureJobTest, FailedLookupsLeaveTheUserWithoutExtras) {
  // An avatar address that came with the reading must survive a failed avatar lookup, while a
  // failed profile lookup adds no creation date and no ban.
  result.user->avatar_url = "https://tr.rbxcdn.com/kept.png";
  avatar.reset();
  profile.reset();
  run();
  const auto& enriched = std::get<OverlayState::Done>(panel.emitted.back().stage).result;
  EXPECT_EQ(enriched.user->avatar_url, "https://tr.rbxcdn.com/kept.png");
  EXPECT_EQ(enriched.user->created, std::nullopt);
  EXPECT_FALSE(enriched.user->is_banned);
}

TEST_F(CaptureJobTest, FailureShowsTheUserMessageAndHidesWithinFourSeconds) {
  struct Case {
    const char* name;
    bool in_roblox;
    std::optional<AppError> failure;
    std::uint64_t dismiss_after_ms;
    std::string message;
    std::optional<std::string> hide;
  };
  // On an error the shorter of 4000 ms and the user's setting applies: 6000 becomes 4000, 2500
  // stays 2500, and 0 sets no timer at all.
  const Case cases[] = {
      {"not in the game", false, std::nullopt, 6000,
       user_message(AppError(ErrorKind::NotInRoblox)), "auto hide 4000"},
      {"reading failed, short dismiss", true, AppError(ErrorKind::NoUsername), 2500,
       user_message(AppError(ErrorKind::NoUsername)), "auto hide 2500"},
      {"dismiss 0 keeps the card", true, AppError(ErrorKind::Capture, "BadMatch"), 0,
       user_message(AppError(ErrorKind::Capture, "BadMatch")), std::nullopt},
  };
  for (const auto& c : cases) {
    journal.lines.clear();
    panel.emitted.clear();
    history.clear();
    failure = c.failure;
    set([&](config::Settings& s) { s.behaviour.dismiss_after_ms = c.dismiss_after_ms; });
    testing::LogWatch log;
    run(c.in_roblox);

    EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing", "error: " + c.message})) << c.name;
    // Outside the game the job fails before the reading, yet it still shows both earlier stages
    // and then the error.
    EXPECT_EQ(journal.has("capture at 700,400"), c.in_roblox) << c.name;
    EXPECT_TRUE(journal.has("forget screen access")) << c.name;
    // Without a timer the error itself must be the last act; with one, the timer must be.
    EXPECT_EQ(journal.lines.back(), c.hide.value_or("error: " + c.message)) << c.name;
    EXPECT_TRUE(history.empty()) << c.name;
    bool warned = false, noticed = false;
    for (const auto& record : log.records()) {
      warned |= record.level == "WARN" && record.message.starts_with("username capture failed: ");
      noticed |= record.target == "notice" && record.message == "Couldn't read a username: " + c.message;
    }
    EXPECT_TRUE(warned) << c.name;
    EXPECT_TRUE(noticed) << c.name;
  }
}

TEST_F(CaptureJobTest, AStaleJobDropsItsOutcomeWithoutATrace) {
  for (bool fails : {false, true}) {
    journal.lines.clear();
    panel.emitted.clear();
    failure = fails ? std::optional<AppError>(AppError(ErrorKind::NoUsername)) : std::nullopt;
    // The job holds one ticket and the counter moves to the next, so the job finds itself outdated
    // when the reading returns, whether that succeeded or failed.
    during_capture = [this] { ticket.fetch_add(1); };  // a newer press while reading
    const auto chosen_before = app.chosen.read();
    testing::LogWatch log;
    run();
    EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing"})) << fails;
    EXPECT_EQ(app.chosen.read(), chosen_before);
    EXPECT_TRUE(history.empty());
    EXPECT_FALSE(journal.has("forget screen access"));
    // Neither a result, an error nor a timer may follow the reading.
    EXPECT_EQ(journal.lines.back(), "capture at 700,400");
    for (const auto& record : log.records()) EXPECT_EQ(record.target.find("pipeline"), std::string::npos) << record.message;
  }
}

// A newer press may come while an act after the reading waits (the clipboard write waits for the event
// loop, up to 10 s): every later act of the old job is dropped, so the new card is neither overdrawn nor
// hidden by the old job's timer.
TEST_F(CaptureJobTest, ANewerPressAfterTheReadingStopsEveryLaterAct) {
  // Each case gets a press callback and hangs it on the act during which the newer press should
  // arrive; stages and history are what the old job may still leave behind.
  struct Case {
    const char* name;
    std::optional<AppError> failure;
    std::function<void(CaptureJobTest&, std::function<void()>)> arrange;
    std::vector<std::string> stages;
    std::size_t history;
  };
  // The act under way is finished and the later ones are dropped. A press during the clipboard
  // write therefore prevents the Done, while one during the Done leaves that stage and the history
  // entry but no timer.
  const Case cases[] = {
      {"during the clipboard write", std::nullopt,
       [](auto& t, auto press) { t.clipboard.during_write = press; }, {"capturing", "analyzing"}, 0},
      {"during the Done", std::nullopt,
       [](auto& t, auto press) { t.panel.during_emit = [press](const std::string& s) { if (s == "done") press(); }; },
       {"capturing", "analyzing", "done"}, 1},
      {"while forgetting the screen access", AppError(ErrorKind::NoUsername),
       [](auto& t, auto press) { t.during_forget = press; }, {"capturing", "analyzing"}, 0},
      {"during the Error", AppError(ErrorKind::NoUsername),
       [](auto& t, auto press) { t.panel.during_emit = [press](const std::string& s) { if (s.starts_with("error")) press(); }; },
       {"capturing", "analyzing", "error: " + user_message(AppError(ErrorKind::NoUsername))}, 0},
  };
  set([](config::Settings& s) { s.behaviour.copy_on_detect = true; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal.lines.clear();
    panel.emitted.clear();
    history.clear();
    failure = c.failure;
    bool pressed = false;
    c.arrange(*this, [this, &pressed] {
      // Raises the ticket on the first call only, however often the hook runs.
      if (!std::exchange(pressed, true)) ticket.fetch_add(1);
    });
    run();
    // Without this, a hook that was never reached could go unnoticed.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(stages(), c.stages);
    for (const auto& line : journal.lines) EXPECT_FALSE(line.starts_with("auto hide")) << line;
    EXPECT_EQ(history.size(), c.history);
    // The hooks refer to pressed, which ends with this round of the loop, so they must be cleared
    // before the next run.
    clipboard.during_write = nullptr;
    panel.during_emit = nullptr;
    during_forget = nullptr;
  }
}

TEST_F(CaptureJobTest, ANewerPressDuringTheLookupsStopsOnlyTheSecondDone) {
  // The first Done is already out when the profile lookup starts, so only the enriched one can
  // still be stopped.
  during_profile = [this] { ticket.fetch_add(1); };
  run();
  EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing", "done"}));
  EXPECT_EQ(history.size(), 1u);  // the history does not depend on the ticket
}

TEST_F(CaptureJobTest, HistoryFollowsKeepHistory) {
  set([](config::Settings& s) { s.behaviour.keep_history = false; });
  run();
  EXPECT_TRUE(history.empty());

  set([](config::Settings& s) { s.behaviour.keep_history = true; });
  // Taken just before the run as a lower bound, since the job reads the real clock.
  const auto before = history::unix_seconds(std::chrono::system_clock::now());
  run();
  ASSERT_EQ(history.size(), 1u);
  const auto& entry = history[0];
  // The id is the name in lower case, so different spellings of one name share an id.
  EXPECT_EQ(entry.id, "builderman");
  EXPECT_EQ(entry.username, "Builderman");
  EXPECT_EQ(entry.user_id, 156u);
  EXPECT_EQ(entry.display_name, "Builderman");
  EXPECT_EQ(entry.avatar_url, avatar);  // the enriched result
  EXPECT_EQ(entry.created, profile->created);
  EXPECT_TRUE(entry.is_banned);
  EXPECT_TRUE(entry.verified);
  EXPECT_FLOAT_EQ(entry.score, 2.9f);
  EXPECT_EQ(entry.captures, 1u);
  EXPECT_GE(entry.first_seen, before);
  // A new entry has been seen once, so both times are the same.
  EXPECT_EQ(entry.first_seen, entry.last_seen);
}

TEST(HistoryEntryFor, AResultWithoutUserIsUnverified) {
  overlay::CaptureResult bare;
  bare.candidate = candidate("Guest_42x", 2.1f);
  // The time is passed in, so the exact value can be checked without a clock. Without a user the
  // entry keeps only what the reading gave, and the account fields stay empty.
  const auto entry = history_entry_for(bare, 1700000000);
  EXPECT_EQ(entry.id, "guest_42x");
  EXPECT_FALSE(entry.verified);
  EXPECT_EQ(entry.user_id, std::nullopt);
  EXPECT_EQ(entry.display_name, std::nullopt);
  EXPECT_FALSE(entry.has_verified_badge);
  EXPECT_EQ(entry.first_seen, 1700000000u);
}

}  // namespace
}  // namespace tolvo::pipeline
