/*
 * Builds the activity requests as JSON and sends them over a connection kept in the caller's slot.
 * Showing an activity opens the connection on demand and leaves it in the slot for the next call,
 * while clearing gives it up. The slot is the only state carried between calls, and whether it is
 * filled tells the caller if a connection is still open.
 */
#include "src/presence/activity_messages.hpp"

#include <unistd.h>

#include <utility>

#include "build_config.hpp"
#include "src/discord_ipc/connect.hpp"
#include "src/discord_ipc/frames.hpp"
#include "src/discord_ipc/peer_text.hpp"

namespace tolvo::presence {
namespace {

constexpr std::string_view large_image_key = "512x512";
constexpr std::string_view clear_nonce = "tolvo-clear";

std::string join_path(std::string_view join_code) {
  return std::string(build::join_link_host) + "/join/" + std::string(join_code);
}

json::Value button(std::string_view label, std::string url) {
  json::Value button = json::Value::object();
  button["label"] = std::string(label);
  button["url"] = std::move(url);
  return button;
}

std::uint64_t own_pid() { return static_cast<std::uint64_t>(::getpid()); }

// The close frame has to go out before the reset, which destroys the socket it is sent on.
void close_slot(SocketSlot& slot) {
  if (!slot) return;
  discord_ipc::send_close_frame(*slot);
  slot.reset();
}

}  // namespace

json::Value activity_request(const PresenceUpdate& activity, std::uint64_t start, std::uint64_t pid) {
  json::Value assets = json::Value::object();
  assets["large_image"] = std::string(large_image_key);
  assets["large_text"] = std::string(build::product_name);
  if (activity.small_image) assets["small_image"] = *activity.small_image;
  if (activity.join_code) assets["small_text"] = join_path(*activity.join_code);

  json::Value buttons = json::Value::array();
  buttons.push_back(button("Tolvo", std::string(build::web_origin)));
  if (activity.join_code) buttons.push_back(button("Join Server", "https://" + join_path(*activity.join_code)));

  json::Value shown = json::Value::object();
  shown["assets"] = std::move(assets);
  shown["buttons"] = std::move(buttons);
  shown["details"] = activity.details;
  if (activity.name) shown["name"] = *activity.name;
  if (start > 0) shown["timestamps"] = json::Value{{"start", start}};
  shown["type"] = 0;

  json::Value args = json::Value::object();
  args["activity"] = std::move(shown);
  args["pid"] = pid;

  json::Value request = json::Value::object();
  request["args"] = std::move(args);
  request["cmd"] = "SET_ACTIVITY";
  return request;
}

// Same command as showing an activity, but without "activity" in the args, which is what clears it
// for this pid.
json::Value clear_request(std::uint64_t pid) {
  json::Value args = json::Value::object();
  args["pid"] = pid;
  json::Value request = json::Value::object();
  request["args"] = std::move(args);
  request["cmd"] = "SET_ACTIVITY";
  return request;
}

std::string activity_nonce(std::uint64_t counter) { return "tolvo-" + std::to_string(counter); }

discord_ipc::IpcResult<void> push_activity(SocketSlot& slot, const PresenceUpdate& activity, std::uint64_t start,
                                           std::uint64_t counter, const discord_ipc::IpcOptions& options) {
  if (!slot) {
    auto connected = discord_ipc::connect_discord(options);
    // Nothing was put in the slot yet, so this return needs no close.
    if (!connected) return Err{std::move(connected).error()};
    slot.emplace(std::move(*connected));
  }
  auto reply = discord_ipc::send_request(*slot, activity_request(activity, start, own_pid()),
                                         activity_nonce(counter), options.reply_timeout);
  // A failed exchange and an ERROR event answered by Discord end up in the same text, so both take
  // the closing path below.
  std::optional<std::string> failure;
  if (!reply) {
    failure = std::move(reply).error();
  } else if (discord_ipc::reply_event_is(*reply, "ERROR")) {
    failure = discord_ipc::peer_message(*reply).value_or(std::string(refused_activity_text));
  }
  if (!failure) return Ok{};
  close_slot(slot);
  return Err{std::move(*failure)};
}

void clear_presence_and_close(SocketSlot& slot, const discord_ipc::IpcOptions& options) {
  if (!slot) return;
  // Empties the caller's slot before anything is sent. Moving out of the optional alone would
  // leave it filled with a moved-from socket.
  SocketSlot taken = std::exchange(slot, std::nullopt);
  (void)discord_ipc::send_request(*taken, clear_request(own_pid()), std::string(clear_nonce), options.reply_timeout);
  close_slot(taken);
}

}  // namespace tolvo::presence
