/*
 * Turns download progress into JSON messages and passes them to the page's channel. The reporter
 * holds the running byte count and whether the start was announced, so one reporter serves one
 * download.
 */
#include "src/updates/download_event.hpp"

namespace tolvo::updates {

json::Value download_event_json(const DownloadEvent& event) {
  json::Value message = json::Value::object();
  if (const auto* started = std::get_if<DownloadStarted>(&event)) {
    message["event"] = "started";
    // The key is present even without a known size; the page then gets null.
    message["total"] = started->total ? json::Value(*started->total) : json::Value(nullptr);
  } else if (const auto* progress = std::get_if<DownloadProgress>(&event)) {
    message["event"] = "progress";
    message["downloaded"] = progress->downloaded;
  } else {
    message["event"] = "installing";
  }
  return message;
}

std::string write_download_event(const DownloadEvent& event) { return download_event_json(event).dump(); }

void send_download_event(const ChannelSend& channel, const DownloadEvent& event) {
  // An empty channel means nobody listens, so no message is built.
  if (!channel) return;
  try {
    channel(download_event_json(event));
  } catch (...) {
    // The page's end is gone; the update carries on.
  }
}

void DownloadReporter::on_piece(std::size_t length, std::optional<std::uint64_t> total) {
  // Pieces of 100 and 50 bytes with a total of 150 send started 150, progress 100, progress 150.
  if (!started_) {
    started_ = true;
    send_download_event(channel_, DownloadStarted{total});
  }
  downloaded_ += length;
  send_download_event(channel_, DownloadProgress{downloaded_});
}

void DownloadReporter::on_complete() { send_download_event(channel_, DownloadInstalling{}); }

}  // namespace tolvo::updates
