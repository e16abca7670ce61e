// The HTTP requests that pages make through the HTTP plugin, run by one thread over a libcurl multi handle.
// Bodies stream: bytes are handed out chunk by chunk as the page reads them, and a transfer pauses while
// a page leaves too much unread. Every request belongs to one page (window label and document) and only
// that page can send, read or cancel it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/http/test_routing.hpp"
#include "platform/shell/bridge/page_ref.hpp"
#include "platform/shell/plugins/fetch_request.hpp"

namespace tolvo::shell {

struct FetchHead {
  long status = 0;
  std::string status_text;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct BodyChunk {
  std::string bytes;
  bool done = false;  // no bytes follow
};

// Callbacks run on the engine's thread or the caller's; they must not call back into the engine.
using HeadCallback = std::function<void(Result<FetchHead, std::string>)>;
using ChunkCallback = std::function<void(Result<BodyChunk, std::string>)>;

struct FetchEngineOptions {
  std::string user_agent;
  // Requests of one page that are not finished yet.
  std::size_t live_per_page = 16;
  // Finished requests whose body a page has not read; the oldest goes first.
  std::size_t unread_per_page = 32;
  // A transfer pauses while this much of its body waits to be read.
  std::size_t buffered_bytes = std::size_t{1} << 20;
  std::size_t chunk_bytes = std::size_t{256} << 10;
  std::optional<http::LoopbackRouting> routing;
};

class FetchEngine {
 public:
  static Result<std::unique_ptr<FetchEngine>, std::string> start(FetchEngineOptions options);
  ~FetchEngine();  // aborts every transfer
  FetchEngine(const FetchEngine&) = delete;
  FetchEngine& operator=(const FetchEngine&) = delete;

  // Registers a request without sending anything; gives its request id.
  Result<std::uint32_t, std::string> create(const PageRef& owner, FetchRequest request);
  // Starts the transfer; `done` gets the response head, or the failure.
  void send(const PageRef& owner, std::uint32_t rid, HeadCallback done);
  // `done` gets the next bytes of the body once there are any, or the end, or the failure.
  void read(const PageRef& owner, std::uint32_t rid, ChunkCallback done);
  // Aborts the request or its body at any point; unknown ids are ignored.
  void cancel(const PageRef& owner, std::uint32_t rid);
  // Aborts the requests of every page for which `alive` answers false.
  void drop_unless(const std::function<bool(const PageRef&)>& alive);

  std::size_t request_count() const;

 private:
  struct Fetch;
  enum class Step { start, stop, resume };
  using Delivery = std::function<void()>;

  explicit FetchEngine(FetchEngineOptions options);
  void run();
  void apply(Step step, const std::shared_ptr<Fetch>& fetch);
  void begin(const std::shared_ptr<Fetch>& fetch);
  void end_transfer(Fetch& fetch);
  void finished(const std::shared_ptr<Fetch>& fetch, int code);
  void schedule(Step step, std::shared_ptr<Fetch> fetch);  // mutex held
  std::shared_ptr<Fetch> find(const PageRef& owner, std::uint32_t rid);  // mutex held
  void discard(Fetch& fetch, std::vector<Delivery>& deliveries, const std::string& why);  // mutex held
  Delivery take_chunk(Fetch& fetch);                                                     // mutex held
  void trim_unread(const PageRef& owner);                                                 // mutex held

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* fetch);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* fetch);

  FetchEngineOptions options_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<Fetch>> fetches_;
  std::vector<std::pair<Step, std::shared_ptr<Fetch>>> steps_;
  std::uint32_t next_rid_ = 1;
  bool stopping_ = false;

  void* multi_ = nullptr;  // CURLM, touched by the engine's thread only once it runs
  std::map<void*, std::shared_ptr<Fetch>> transfers_;  // engine thread only
  std::thread thread_;
};

}  // namespace tolvo::shell
