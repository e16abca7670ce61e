// System-wide grabs on a private X server, pressed through XTest.
#include "platform/x11/key_grabber.hpp"

// GoogleTest before Xlib, whose macros (None, Bool, Status) clash with it.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <mutex>
#include <thread>
#include <vector>

#include "tests/x11/support/private_display.hpp"
#include "tests/x11/support/wait.hpp"
#include "tests/x11/support/xtest_input.hpp"

namespace tolvo::x11 {
namespace {

using xtest::InputDriver;
using xtest::PrivateDisplay;
using xtest::wait_until;

// Uses EXPECT because the fatal ASSERT macros need a function returning void. On a parse failure
// the test is marked failed and goes on with an empty accelerator.
hotkeys::Accelerator accelerator(const char* text) {
  auto parsed = hotkeys::parse_accelerator(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? *parsed : hotkeys::Accelerator{};
}

// What a grab's handler saw, readable from the test's thread.
class Presses {
 public:
  // The returned handler holds a pointer to this object, so the object must outlive the last call
  // of the handler.
  GrabHandler handler() {
    return [this](KeyState state) {
      std::lock_guard lock(lock_);
      states_.push_back(state);
    };
  }
  // Returns a copy made under the lock, so the caller can compare it while further events arrive.
  std::vector<KeyState> states() const {
    std::lock_guard lock(lock_);
    return states_;
  }
  // Waits for at least `count` events and returns at once when they are there. It does not show
  // that no more follow; tests compare states() for that.
  bool saw(std::size_t count) const {
    return wait_until([&] { return states().size() >= count; });
  }

 private:
  // Mutable so that the const readers can lock it.
  mutable std::mutex lock_;
  std::vector<KeyState> states_;
};

const std::vector<KeyState> press_and_release = {KeyState::pressed, KeyState::released};

// Each test gets a private server without a window manager, a grabber, and an input driver on a
// connection of its own, so key events reach the grabber through the server as they would from a
// real keyboard.
class KeyGrabberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server_.name().empty()) << server_.error();
    auto grabber = KeyGrabber::start(server_.name().c_str());
    ASSERT_TRUE(grabber.ok()) << grabber.error();
    grabber_ = std::move(*grabber);
    auto input = InputDriver::open(server_.name().c_str());
    ASSERT_TRUE(input.ok()) << input.error();
    input_.emplace(std::move(*input));
  }

  // Comes first so that it is destroyed last, after the driver and the grabber have closed their
  // connections.
  PrivateDisplay server_{{}};
  std::unique_ptr<KeyGrabber> grabber_;
  std::optional<InputDriver> input_;
};

TEST_F(KeyGrabberTest, ReportsPressAndReleaseOfTheGrabbedCombination) {
  Presses grabbed;
  auto id = grabber_->grab(accelerator("Ctrl+Shift+F5"), grabbed.handler());
  ASSERT_TRUE(id.ok()) << id.error();
  EXPECT_TRUE(grabber_->is_grabbed(*id));

  // Other combinations of the same key are not ours.
  ASSERT_TRUE(input_->press_accelerator(accelerator("Ctrl+F5")).ok());
  ASSERT_TRUE(input_->press_accelerator(accelerator("F5")).ok());
  ASSERT_TRUE(input_->press_accelerator(accelerator("Ctrl+Shift+F5")).ok());
  ASSERT_TRUE(grabbed.saw(2));
  EXPECT_EQ(grabbed.states(), press_and_release);
}

// X grabs match the exact modifier state, in which Num Lock and Caps Lock count as modifiers, so a
// grab of Alt+x alone would miss the press while a lock is on.
TEST_F(KeyGrabberTest, LockKeysDoNotHideThePress) {
  Presses grabbed;
  ASSERT_TRUE(grabber_->grab(accelerator("Alt+x"), grabbed.handler()).ok());
  std::size_t expected = 0;
  // The locks add up: the first round presses with Num Lock on and expects 2 events in total, the
  // second with both locks on and expects 4. After both are tapped off, the last press brings the
  // total to 6.
  for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
    SCOPED_TRACE(lock);
    ASSERT_TRUE(input_->tap_key(lock).ok());  // turns the lock on
    ASSERT_TRUE(input_->press_accelerator(accelerator("Alt+x")).ok());
    expected += 2;
    EXPECT_TRUE(grabbed.saw(expected));
  }
  // Both locks on at once, then both off again.
  for (const char* lock : {"Num_Lock", "Caps_Lock"}) ASSERT_TRUE(input_->tap_key(lock).ok());
  ASSERT_TRUE(input_->press_accelerator(accelerator("Alt+x")).ok());
  EXPECT_TRUE(grabbed.saw(expected + 2));
}

TEST_F(KeyGrabberTest, ACombinationHeldByAnotherProgramIsTaken) {
  // Another client holds Ctrl+Alt+k on the root window.
  auto other = Connection::open(server_.name().c_str());
  ASSERT_TRUE(other.ok());
  Display* display = other->display();
  KeyCode k = XKeysymToKeycode(display, XStringToKeysym("k"));
  // Alt is Mod1 here. The grab covers only Ctrl+Alt without any lock, and this one overlap must be
  // enough for a refusal.
  XGrabKey(display, k, ControlMask | Mod1Mask, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
  // The server serves each connection separately. Without the sync, the grabber's request could
  // arrive before this grab is in place.
  XSync(display, False);

  Presses grabbed;
  auto refused = grabber_->grab(accelerator("Ctrl+Alt+k"), grabbed.handler());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), grab_taken_text);

  // Nothing of the refused grab stays behind: once the other program lets go, the grab works.
  XUngrabKey(display, k, AnyModifier, DefaultRootWindow(display));
  XSync(display, False);
  auto id = grabber_->grab(accelerator("Ctrl+Alt+k"), grabbed.handler());
  ASSERT_TRUE(id.ok()) << id.error();
  ASSERT_TRUE(input_->press_accelerator(accelerator("Ctrl+Alt+k")).ok());
  EXPECT_TRUE(grabbed.saw(2));
}

// Both grabbers live in one process but hold separate connections, so to the server they are
// different clients.
TEST_F(KeyGrabberTest, TwoGrabbersCannotHoldTheSameCombination) {
  auto second = KeyGrabber::start(server_.name().c_str());
  ASSERT_TRUE(second.ok()) << second.error();
  Presses first_presses;
  Presses second_presses;
  ASSERT_TRUE(grabber_->grab(accelerator("Super+F9"), first_presses.handler()).ok());
  auto refused = (*second)->grab(accelerator("Super+F9"), second_presses.handler());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), grab_taken_text);
  // Destroying the first grabber gives the combination back.
  grabber_.reset();
  auto id = (*second)->grab(accelerator("Super+F9"), second_presses.handler());
  EXPECT_TRUE(id.ok()) << id.error();
}

TEST_F(KeyGrabberTest, ReleasedGrabsAreGone) {
  Presses kept;
  Presses dropped;
  auto kept_id = grabber_->grab(accelerator("F6"), kept.handler());
  auto dropped_id = grabber_->grab(accelerator("F7"), dropped.handler());
  ASSERT_TRUE(kept_id.ok() && dropped_id.ok());
  ASSERT_TRUE(grabber_->release(*dropped_id).ok());
  EXPECT_FALSE(grabber_->is_grabbed(*dropped_id));
  // An id is spent after its release; using it again must return an error and leave the other grab
  // working.
  EXPECT_FALSE(grabber_->release(*dropped_id).ok()) << "a second release of the same id";

  // F7 is pressed first on purpose: once both F6 events are in, the silence of the dropped handler
  // proves something without a fixed delay.
  ASSERT_TRUE(input_->press_accelerator(accelerator("F7")).ok());
  ASSERT_TRUE(input_->press_accelerator(accelerator("F6")).ok());
  ASSERT_TRUE(kept.saw(2));
  // The F7 press went before the F6 press, so it would have arrived by now.
  EXPECT_TRUE(dropped.states().empty());

  grabber_->release_all();
  EXPECT_FALSE(grabber_->is_grabbed(*kept_id));
}

TEST_F(KeyGrabberTest, RefusesWhatItCannotGrab) {
  Presses presses;
  ASSERT_TRUE(grabber_->grab(accelerator("Shift+F8"), presses.handler()).ok());
  struct Refusal {
    hotkeys::Accelerator accelerator;
    const char* reason;
  };
  // The accelerators are built by hand, not parsed, so that the unknown key name reaches grab
  // itself. The first entry equals the Shift+F8 grabbed above.
  const std::vector<Refusal> refusals = {
      {{hotkeys::modifier_shift, "F8"}, "already grabbed by this program"},
      {{0, "NoSuchKeyName"}, "unknown key"},
  };
  for (const Refusal& r : refusals) {
    auto result = grabber_->grab(r.accelerator, presses.handler());
    ASSERT_FALSE(result.ok()) << r.accelerator.keysym;
    EXPECT_NE(result.error().find(r.reason), std::string::npos) << result.error();
  }
}

// Checks that release can be called from inside the handler without blocking the grabber.
TEST_F(KeyGrabberTest, AHandlerMayReleaseItsOwnGrab) {
  Presses presses;
  GrabId id = 0;
  auto grabbed = grabber_->grab(accelerator("Escape"), [&](KeyState state) {
    presses.handler()(state);
    if (state == KeyState::pressed) (void)grabber_->release(id);
  });
  ASSERT_TRUE(grabbed.ok()) << grabbed.error();
  // Set before the tap, so the handler finds the real id when the press arrives.
  id = *grabbed;
  ASSERT_TRUE(input_->tap_key("Escape").ok());
  // Only the press is required, since the grab may be gone before the key comes up.
  ASSERT_TRUE(presses.saw(1));
  // The handler records the press before it calls release, so the grab can still exist for a
  // moment after saw returns.
  EXPECT_TRUE(wait_until([&] { return !grabber_->is_grabbed(id); }));
  // The grabber still serves requests afterwards.
  EXPECT_TRUE(grabber_->grab(accelerator("Escape"), presses.handler()).ok());
}

TEST_F(KeyGrabberTest, AHeldKeyIsOnePress) {
  Presses presses;
  ASSERT_TRUE(grabber_->grab(accelerator("F10"), presses.handler()).ok());
  // The server repeats a held key after 30 ms, every 10 ms: holding it for half a second makes dozens.
  Display* display = input_->connection().display();
  ASSERT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 30, 10));
  XSync(display, False);
  ASSERT_TRUE(input_->key_down("F10").ok());
  // With a 30 ms delay and 10 ms steps, 500 ms leaves room for about (500 - 30) / 10 = 47 repeats.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(input_->key_up("F10").ok());
  ASSERT_TRUE(presses.saw(2));
  // A second tap marks the end: a repeat reported earlier would stand among the first four states
  // and break the comparison below.
  ASSERT_TRUE(input_->tap_key("F10").ok());
  ASSERT_TRUE(presses.saw(4));
  EXPECT_EQ(presses.states(),
            (std::vector<KeyState>{KeyState::pressed, KeyState::released, KeyState::pressed, KeyState::released}));
}

TEST_F(KeyGrabberTest, GrabsMouseShortcuts) {
  Presses presses;
  auto shortcut = hotkeys::parse_mouse_shortcut("Shift+Mouse4");
  ASSERT_TRUE(shortcut.has_value());
  auto id = grabber_->grab(*shortcut, presses.handler());
  ASSERT_TRUE(id.ok()) << id.error();
  // Num Lock is on during the press, so the button grab has to ignore locks just as key grabs do.
  ASSERT_TRUE(input_->tap_key("Num_Lock").ok());
  ASSERT_TRUE(input_->press_mouse_shortcut(*shortcut).ok());
  ASSERT_TRUE(presses.saw(2));
  EXPECT_EQ(presses.states(), press_and_release);

  // Another client's grab of the same button is refused like a key's.
  auto second = KeyGrabber::start(server_.name().c_str());
  ASSERT_TRUE(second.ok());
  // The first grabber still holds the button here, which is what makes the second one fail.
  auto refused = (*second)->grab(*shortcut, presses.handler());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), grab_taken_text);
}

}  // namespace
}  // namespace tolvo::x11
