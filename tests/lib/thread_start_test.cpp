// The start-up threads that cannot start say why: the text names the thread and ends with the system's
// reason.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "src/focus/focus_watcher.hpp"
#include "src/players/player_watcher.hpp"
#include "src/presence/presence.hpp"
#include "tests/focus/fake_desktop.hpp"

namespace tolvo::testing {
namespace {

// While it lives, a thread started without attributes asks for a stack no machine can map, so the
// system refuses to start it.
class UnstartableThreads {
 public:
  // The default attributes belong to the whole process, so the current ones are saved before a
  // stack of 2^50 bytes, one pebibyte, is made the default. If the system refuses that default,
  // ok() is false and the test stops before starting a real thread.
  UnstartableThreads() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
    ok_ = pthread_setattr_default_np(&huge) == 0;
    pthread_attr_destroy(&huge);
  }
  // Puts the saved defaults back, so threads started later get a normal stack again.
  ~UnstartableThreads() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }
  bool ok() const { return ok_; }

 private:
  pthread_attr_t saved_;
  bool ok_ = false;
};

// Reports a closed channel at once, so a watcher that did start after all is told to end and does
// not wait.
class NeverWaitingClock final : public players::WatchClock {
 public:
  std::chrono::steady_clock::time_point now() override { return {}; }
  players::WakeWait wait(channel::Receiver<players::Wake>&, std::chrono::milliseconds) override {
    return players::WakeWait::Closed;
  }
};

TEST(StartupThreads, AThreadThatCannotStartGivesTheSystemsReason) {
  FakeFrontmost frontmost;
  FakeConcealTarget conceal;
  NeverWaitingClock clock;
  auto wake = channel::make_channel<players::Wake>();
  players::Players players(std::move(wake.first), [] {
    return Result<std::optional<keychain::SecretString>, AppError>(std::optional<keychain::SecretString>{});
  });

  // Each row pairs a start function with the beginning of the error it must give. The players row
  // moves the wake receiver away, so it can run only once.
  const struct {
    const char* thread;
    std::function<Result<void, AppError>()> start;
    std::string text;
  } cases[] = {
      {"tolvo-focus",
       [&]() -> Result<void, AppError> {
         return focus::start_focus_watcher(frontmost, conceal, {[] { return false; }, [] { return false; }});
       },
       "could not start the focus watcher: "},
      {"tolvo-players",
       [&]() -> Result<void, AppError> {
         auto started = players::start_player_watcher(players, std::move(wake.second), [] { return false; }, clock);
         if (!started) return Err(started.error());
         // If the thread starts against expectation, it is joined here, because it works on locals
         // of this test.
         started->join();
         return Ok{};
       },
       "could not start the player list watcher: "},
      {"tolvo-presence",
       []() -> Result<void, AppError> {
         auto started = presence::start_presence({});
         if (!started) return Err(started.error());
         return Ok{};
       },
       "could not start the presence thread: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thread);
    Result<void, AppError> started;
    {
      // Lives only for the start call: the normal defaults are back before the checks, also when
      // the fatal check below leaves early.
      UnstartableThreads refuse;
      ASSERT_TRUE(refuse.ok());
      started = c.start();
    }
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().kind(), ErrorKind::Runtime);
    const std::string text = fmt_app_error(started.error());
    ASSERT_TRUE(text.starts_with(c.text)) << text;
    // The system's reason must come last, with its error number in brackets.
    EXPECT_TRUE(text.ends_with(")") && text.find(" (os error ") != std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tolvo::testing
