/*
 * Grabs keys and mouse buttons on the root window and calls a handler on each press and release.
 * The public methods hand their work to one thread, which owns the X connection, sends the grab
 * requests and reads the events; callers wait for the result. That thread sleeps in poll on two
 * descriptors, the X socket and an eventfd that announces queued work. Accepted grabs live in a
 * map with its own lock, because `is_grabbed` reads it directly from the caller's thread.
 */
#include "platform/x11/key_grabber.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/x11/connection.hpp"
#include "platform/x11/error_trap.hpp"
#include "platform/x11/modifier_masks.hpp"
#include "platform/x11/mouse_buttons.hpp"

namespace tolvo::x11 {
namespace {

// Keycodes and button numbers overlap (9 can be either), so a code is compared together with its
// kind.
enum class Input : std::uint8_t { key, button };

struct Grab {
  Input input = Input::key;
  unsigned code = 0;       // keycode or button number
  unsigned modifiers = 0;  // X modifier mask without lock modifiers
  GrabHandler handler;
  // Set by the press and cleared by the release; while it is set, further presses from auto-repeat
  // are ignored.
  bool down = false;
};


}  // namespace

class KeyGrabber::Worker {
 public:
  // Takes over `wake_fd` and closes it in the destructor. The thread starts last, when the masks
  // and root it uses are set; from then on only that thread uses the connection.
  Worker(Connection connection, int wake_fd)
      : connection_(std::move(connection)), wake_fd_(wake_fd) {
    Display* display = connection_.display();
    masks_ = read_modifier_masks(display);
    root_ = DefaultRootWindow(display);
    // A held key then sends presses without the releases in between, so a hold reads as one press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    thread_ = std::thread([this] { loop(); });
  }

  // The order matters: the grabs are released while the loop still serves the queue, since `run`
  // would wait forever once the loop has ended. The wake-up is needed because poll has no timeout,
  // and the descriptor is closed only after the thread that reads it has ended.
  ~Worker() {
    run([this] { release_everything(); });
    stopping_.store(true);
    wake();
    thread_.join();
    close(wake_fd_);
  }

  // Runs `task` on the grabber's thread, in order with other requests, and waits for it.
  template <class F>
  auto run(F task) -> decltype(task()) {
    // A handler calling the grabber is already on this thread; queueing the task and waiting for
    // it here would deadlock.
    if (std::this_thread::get_id() == thread_.get_id()) return task();
    std::packaged_task<decltype(task())()> packaged(std::move(task));
    auto answer = packaged.get_future();
    {
      std::lock_guard lock(queue_lock_);
      // The queued function refers to a local of this call, so `run` must not return before the
      // answer is there.
      queue_.emplace_back([&packaged] { packaged(); });
    }
    wake();
    return answer.get();
  }

  // Runs on the grabber's thread. The grab enters the map only after the server has accepted all
  // lock variants; events that arrive in the meantime stay in Xlib's queue until the loop reads
  // them, so they find the entry.
  Result<GrabId, std::string> add(Input input, unsigned code, unsigned modifiers, GrabHandler handler) {
    {
      std::lock_guard lock(grabs_lock_);
      // The server lets a client repeat its own grab without an error, so duplicates have to be
      // found here.
      for (const auto& [id, grab] : grabs_) {
        if (grab.input == input && grab.code == code && grab.modifiers == modifiers) {
          return Err(std::string("already grabbed by this program"));
        }
      }
    }
    Display* display = connection_.display();
    {
      ErrorTrap trap(display);
      // Grab requests return no answer of their own; a refusal shows up only when `check` syncs
      // with the server.
      for (unsigned lock : masks_.lock_variants()) request_grab(input, code, modifiers | lock);
      if (auto checked = trap.check(); !checked) {
        // Read before the second `check`, which overwrites the code.
        bool taken = trap.last_error_code() == BadAccess;
        // Some variants may have been granted before one was refused, so all are undone to leave
        // no partial grab behind.
        for (unsigned lock : masks_.lock_variants()) request_ungrab(input, code, modifiers | lock);
        (void)trap.check();
        if (taken) return Err(std::string(grab_taken_text));
        return Err("the server refused the grab: " + checked.error());
      }
    }
    std::lock_guard lock(grabs_lock_);
    GrabId id = next_id_++;
    grabs_.emplace(id, Grab{input, code, modifiers, std::move(handler), false});
    return id;
  }

  // The entry is moved out under the lock and the server is asked afterwards, so `holds` never
  // waits for a round trip. The grab is gone from the map even when the server reports an error.
  Result<void, std::string> remove(GrabId id) {
    Grab grab;
    {
      std::lock_guard lock(grabs_lock_);
      auto found = grabs_.find(id);
      if (found == grabs_.end()) return Err("no grab with id " + std::to_string(id));
      grab = std::move(found->second);
      grabs_.erase(found);
    }
    ErrorTrap trap(connection_.display());
    for (unsigned lock : masks_.lock_variants()) request_ungrab(grab.input, grab.code, grab.modifiers | lock);
    if (auto checked = trap.check(); !checked) return Err("cannot release the grab: " + checked.error());
    return Ok{};
  }

  // The ids are copied first because `remove` takes the same lock and erases from the map. Errors
  // are dropped so that one failure does not keep the other grabs from being released.
  void release_everything() {
    std::vector<GrabId> ids;
    {
      std::lock_guard lock(grabs_lock_);
      for (const auto& entry : grabs_) ids.push_back(entry.first);
    }
    for (GrabId id : ids) (void)remove(id);
  }

  bool holds(GrabId id) const {
    std::lock_guard lock(grabs_lock_);
    return grabs_.count(id) != 0;
  }

  Display* display() const { return connection_.display(); }
  const ModifierMasks& masks() const { return masks_; }

 private:
  void request_grab(Input input, unsigned code, unsigned modifiers) {
    if (input == Input::key) {
      // Asynchronous modes keep keyboard and pointer events flowing during a grab, so no
      // XAllowEvents call is needed.
      XGrabKey(display(), static_cast<int>(code), modifiers, root_, False, GrabModeAsync, GrabModeAsync);
    } else {
      XGrabButton(display(), code, modifiers, root_, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                  GrabModeAsync, None, None);
    }
  }

  void request_ungrab(Input input, unsigned code, unsigned modifiers) {
    if (input == Input::key) {
      XUngrabKey(display(), static_cast<int>(code), modifiers, root_);
    } else {
      XUngrabButton(display(), code, modifiers, root_);
    }
  }

  void wake() {
    std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
  }

  void loop() {
    Display* display = connection_.display();
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    while (!stopping_.load()) {
      // Xlib may have read events off the socket already, for example during a sync in `add`; poll
      // would not report those, so its queue is emptied before each sleep.
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        deliver(event);
      }
      if (poll(fds, 2, -1) < 0) continue;
      // The eventfd adds up its writes, so one read can stand for several wake-ups; `run_queued`
      // therefore empties the whole queue.
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        (void)!read(wake_fd_, &count, sizeof count);
        run_queued();
      }
    }
    // Serves tasks queued between the last pass and the stop, whose callers would otherwise keep
    // waiting.
    run_queued();
  }

  void run_queued() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(queue_lock_);
        if (queue_.empty()) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs without the queue lock, so other threads can queue more work meanwhile.
      task();
    }
  }

  void deliver(const XEvent& event) {
    Input input;
    unsigned code;
    unsigned state;
    bool pressed;
    switch (event.type) {
      case KeyPress:
      case KeyRelease:
        input = Input::key;
        code = event.xkey.keycode;
        state = event.xkey.state;
        pressed = event.type == KeyPress;
        break;
      case ButtonPress:
      case ButtonRelease:
        input = Input::button;
        code = event.xbutton.button;
        state = event.xbutton.state;
        pressed = event.type == ButtonPress;
        break;
      default:
        return;
    }
    // Drops lock keys and pressed mouse buttons from the state: Control with NumLock on Mod2 is
    // 0x14 and becomes 0x04, the mask stored in the grab.
    const unsigned modifiers = state & masks_.significant();
    GrabHandler handler;
    {
      std::lock_guard lock(grabs_lock_);
      for (auto& [id, grab] : grabs_) {
        if (grab.input != input || grab.code != code) continue;
        // A release may come with other modifiers than the press had, so it goes to the grab that is down.
        bool match = pressed ? grab.modifiers == modifiers && !grab.down : grab.down;
        if (!match) continue;
        grab.down = pressed;
        handler = grab.handler;
        break;
      }
    }
    // The handler is a copy called outside the lock, so it can grab or release, even its own grab.
    if (handler) handler(pressed ? KeyState::pressed : KeyState::released);
  }

  Connection connection_;
  int wake_fd_;
  ModifierMasks masks_;
  unsigned long root_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};

  std::mutex queue_lock_;
  std::deque<std::function<void()>> queue_;

  // Guards `grabs_`, which the grabber's thread changes and `holds` may read from any thread.
  mutable std::mutex grabs_lock_;
  std::map<GrabId, Grab> grabs_;
  GrabId next_id_ = 1;
};

Result<std::unique_ptr<KeyGrabber>, std::string> KeyGrabber::start(const char* display_name) {
  auto connection = Connection::open(display_name);
  if (!connection) return Err(connection.error());
  int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) return Err(std::string("cannot create the grabber's wake-up channel"));
  auto worker = std::make_unique<Worker>(std::move(*connection), wake_fd);
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<KeyGrabber>(new KeyGrabber(std::move(worker)));
}

KeyGrabber::KeyGrabber(std::unique_ptr<Worker> worker) : worker_(std::move(worker)) {}

// Defined here because unique_ptr needs the complete Worker type to delete it.
KeyGrabber::~KeyGrabber() = default;

Result<GrabId, std::string> KeyGrabber::grab(const hotkeys::Accelerator& accelerator, GrabHandler handler) {
  // Capturing by reference works because `run` returns only after the task has finished.
  return worker_->run([&]() -> Result<GrabId, std::string> {
    Display* display = worker_->display();
    KeySym keysym = XStringToKeysym(accelerator.keysym.c_str());
    if (keysym == NoSymbol) return Err("unknown key \"" + accelerator.keysym + "\"");
    // X grabs physical keys, so the symbol is turned into a keycode; 0 means that no key produces
    // it.
    KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) return Err("the key \"" + accelerator.keysym + "\" is not on this keyboard");
    const ModifierMasks& masks = worker_->masks();
    unsigned modifiers = 0;
    if (accelerator.modifiers & hotkeys::modifier_control) modifiers |= ControlMask;
    if (accelerator.modifiers & hotkeys::modifier_shift) modifiers |= ShiftMask;
    if (accelerator.modifiers & hotkeys::modifier_alt) modifiers |= masks.alt;
    if (accelerator.modifiers & hotkeys::modifier_super) modifiers |= masks.super;
    return worker_->add(Input::key, code, modifiers, std::move(handler));
  });
}

Result<GrabId, std::string> KeyGrabber::grab(const hotkeys::MouseShortcut& shortcut, GrabHandler handler) {
  return worker_->run([&]() -> Result<GrabId, std::string> {
    const ModifierMasks& masks = worker_->masks();
    unsigned modifiers = 0;
    if (shortcut.ctrl) modifiers |= ControlMask;
    if (shortcut.shift) modifiers |= ShiftMask;
    if (shortcut.alt) modifiers |= masks.alt;
    if (shortcut.meta) modifiers |= masks.super;
    return worker_->add(Input::button, button_number(shortcut.button), modifiers, std::move(handler));
  });
}

Result<void, std::string> KeyGrabber::release(GrabId id) {
  return worker_->run([&] { return worker_->remove(id); });
}

void KeyGrabber::release_all() {
  worker_->run([&] { worker_->release_everything(); });
}

bool KeyGrabber::is_grabbed(GrabId id) const { return worker_->holds(id); }

}  // namespace tolvo::x11
