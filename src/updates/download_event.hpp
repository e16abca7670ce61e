// The messages that install_update sends on the page's progress channel while it works.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/json/value.hpp"

namespace tolvo::updates {

struct DownloadStarted {
  std::optional<std::uint64_t> total;  // the Content-Length, when the reply gave a plain number
};
struct DownloadProgress {
  std::uint64_t downloaded;  // running sum of received bytes
};
struct DownloadInstalling {};

using DownloadEvent = std::variant<DownloadStarted, DownloadProgress, DownloadInstalling>;

// One message on a page's channel. A page that went away drops it.
using ChannelSend = std::function<void(const json::Value& message)>;

json::Value download_event_json(const DownloadEvent& event);
// Compact JSON, keys in the order the page reads them.
std::string write_download_event(const DownloadEvent& event);
// Failed sends are ignored: the download and install go on without the page.
void send_download_event(const ChannelSend& channel, const DownloadEvent& event);

// Turns the download's pieces into the channel's messages: "started" with the first piece, "progress"
// after each, "installing" once the body is complete.
class DownloadReporter {
 public:
  explicit DownloadReporter(ChannelSend channel) : channel_(std::move(channel)) {}
  void on_piece(std::size_t length, std::optional<std::uint64_t> total);
  void on_complete();

 private:
  ChannelSend channel_;
  bool started_ = false;
  std::uint64_t downloaded_ = 0;
};

}  // namespace tolvo::updates
