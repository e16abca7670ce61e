/*
 * Answers the world host's requests from what two fake desktop peers have received. start() finds
 * the runtime folder and brings up the notification server before it constructs the object, so a
 * failure there leaves no half-built AlertPeers. serve() chooses by op and builds the full list
 * again for each request.
 */
#include "tests/webdriver/alert_peers.hpp"

#include <chrono>
#include <string_view>
#include <utility>

namespace tolvo::e2e {

Result<std::unique_ptr<AlertPeers>, std::string> AlertPeers::start(const testing::AppHome& home,
                                                                    const std::string& bus_address) {
  constexpr std::string_view runtime_key = "XDG_RUNTIME_DIR=";
  std::filesystem::path runtime_dir;
  for (const auto& entry : home.environment()) {
    if (entry.starts_with(runtime_key)) runtime_dir = entry.substr(runtime_key.size());
  }
  // A variable that is present but empty is treated like a missing one.
  if (runtime_dir.empty()) return Err{std::string("the program's home names no XDG_RUNTIME_DIR")};
  auto notifications = testing::FakeNotificationServer::start(bus_address);
  if (!notifications) return Err{notifications.error()};
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<AlertPeers>(new AlertPeers(runtime_dir, std::move(*notifications)));
}

AlertPeers::AlertPeers(const std::filesystem::path& runtime_dir,
                       std::unique_ptr<testing::FakeNotificationServer> notifications)
    : discord_(runtime_dir), notifications_(std::move(notifications)) {}

std::optional<json::Value> AlertPeers::serve(const json::Value& request) {
  const std::string op = request.value("op", "");
  if (op == "discord") return json::Value{{"ok", true}, {"value", activities()}};
  if (op == "notifications") return json::Value{{"ok", true}, {"value", notifications()}};
  return std::nullopt;
}

json::Value AlertPeers::activities() const {
  json::Value shown = json::Value::array();
  for (const auto& frame : discord_.requests()) {
    // With exceptions turned off, a malformed payload gives a value that is not an object, which
    // the next check skips.
    const auto message = json::Value::parse(frame.payload, nullptr, false);
    if (!message.is_object() || message.value("cmd", "") != "SET_ACTIVITY") continue;
    const auto& args = message["args"];
    // A clear still takes a place in the list, as null, so the order of requests stays visible.
    shown.push_back(args.is_object() && args.contains("activity") ? args["activity"] : json::Value(nullptr));
  }
  return shown;
}

json::Value AlertPeers::notifications() {
  json::Value shown = json::Value::array();
  // Zero calls and zero time: takes what is there instead of waiting for more.
  for (const auto& call : notifications_->wait_for(0, std::chrono::milliseconds(0))) {
    shown.push_back({{"app", call.app_name}, {"summary", call.summary}, {"body", call.body}});
  }
  return shown;
}

}  // namespace tolvo::e2e
