/*
 * Takes presence commands from the application and passes them to a detached thread through a
 * channel. An update is cleaned before it is queued, so the thread receives only values that
 * passed the checks here. Status travels the other way, through a cell that the thread writes and
 * the Presence object reads. The thread lives as long as the sender inside that object, so the
 * object has to be kept for as long as presence is wanted.
 */
#include "src/presence/presence.hpp"

#include <chrono>
#include <utility>

#include "build_config.hpp"
#include "platform/base/named_thread.hpp"
#include "src/presence/presence_text.hpp"

namespace tolvo::presence {
namespace {

constexpr std::size_t small_image_max_bytes = 256;
constexpr std::size_t join_code_max_bytes = 32;

constexpr std::string_view https_scheme = "https://";
// The icon check compares against this origin, so requiring the scheme here makes it require https
// too.
static_assert(build::discord_cdn_origin.starts_with(https_scheme), "Discord's image CDN is reached over https");

// "https://" + the CDN host + "/icons/"
std::string small_image_prefix() { return std::string(build::discord_cdn_origin) + "/icons/"; }

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

Presence::Presence(std::shared_ptr<PresenceStatusCell> status, channel::Sender<PresenceCommand> sender)
    : status_(std::move(status)), sender_mutex_(std::make_unique<std::mutex>()), sender_(std::move(sender)) {}

// The lock lets several threads queue through the one sender.
void Presence::send(PresenceCommand command) {
  std::lock_guard lock(*sender_mutex_);
  (void)sender_.send(std::move(command));
}

std::uint64_t presence_start_time() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

Result<Presence, AppError> start_presence(PresenceConfig config) {
  auto status = std::make_shared<PresenceStatusCell>(PresenceStatus{});
  auto [sender, receiver] = channel::make_channel<PresenceCommand>();
  // The status pointer is copied, not moved, because the returned Presence shares the same cell
  // with the thread.
  PresenceThreadArgs args{std::move(receiver), status, presence_start_time(), std::move(config)};
  auto thread = start_named_thread("tolvo-presence", [args = std::move(args)]() mutable {
    presence_thread_entry(std::move(args));
  });
  if (!thread) return Err{AppError::runtime("could not start the presence thread: " + thread.error())};
  thread->detach();
  return Presence(std::move(status), std::move(sender));
}

bool is_allowed_small_image(std::string_view url) {
  const std::string prefix = small_image_prefix();
  if (url.size() < prefix.size() || url.size() > small_image_max_bytes) return false;
  for (char c : url) {
    // Where char is signed, bytes from 0x80 up are negative, and without the cast this test would
    // miss them.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  // The prefix ends in "/icons/", so a longer host name that merely begins with the CDN's does not
  // match.
  return url.starts_with(prefix);
}

bool is_allowed_join_code(std::string_view code) {
  if (code.empty() || code.size() > join_code_max_bytes) return false;
  for (char c : code) {
    // Letters and digits need no escaping when the code becomes part of the join link.
    if (!is_ascii_alphanumeric(c)) return false;
  }
  return true;
}

PresenceCommand presence_command_for(PresenceUpdate update) {
  auto details = clean_presence_text(update.details);
  if (!details) return {PresenceCommand::Clear{}};
  update.details = std::move(*details);
  // A name that cleans to nothing becomes none and is left out of the activity, whereas empty
  // details clear the whole presence.
  if (update.name) update.name = clean_presence_text(*update.name);
  if (update.small_image && !is_allowed_small_image(*update.small_image)) update.small_image.reset();
  if (update.join_code && !is_allowed_join_code(*update.join_code)) update.join_code.reset();
  return {PresenceCommand::Set{std::move(update)}};
}

void set_presence(Presence& presence, PresenceUpdate update) {
  presence.send(presence_command_for(std::move(update)));
}

void clear_presence(Presence& presence) { presence.send({PresenceCommand::Clear{}}); }

void refresh_presence(Presence& presence) { presence.send({PresenceCommand::Refresh{}}); }

}  // namespace tolvo::presence
