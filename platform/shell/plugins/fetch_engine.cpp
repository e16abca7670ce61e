/*
 * Runs pages' HTTP requests through libcurl's multi interface, with one background thread driving
 * the transfers. Calls from outside change shared state under mutex_ and queue a Step; run()
 * applies the steps and drives libcurl, whose header and body callbacks fill the Fetch record. A
 * request goes through create(), send(), the head callback, then read() until a chunk is marked
 * done or an error comes. Callbacks are moved out under the lock and called after its release, so
 * they may call the engine again. They run on either the engine thread or the caller's.
 */
#include "platform/shell/plugins/fetch_engine.hpp"

#include <curl/curl.h>
#include <string.h>

#include <algorithm>
#include <mutex>
#include <string_view>

#include "platform/http/curl_setup.hpp"

namespace tolvo::shell {
namespace {

// Header lines may carry secrets: they are zeroed before libcurl frees them.
void free_secret_list(curl_slist*& list) {
  for (curl_slist* node = list; node != nullptr; node = node->next) explicit_bzero(node->data, strlen(node->data));
  curl_slist_free_all(list);
  list = nullptr;
}

// Takes the line by value because libcurl copies it into the list, and the local copy can then be
// zeroed. On failure the old list is untouched and still has to be freed by its owner.
bool append(curl_slist*& list, std::string line) {
  curl_slist* grown = curl_slist_append(list, line.c_str());
  explicit_bzero(line.data(), line.size());
  if (!grown) return false;
  list = grown;
  return true;
}

// Gives an empty view for text that is all whitespace, which is how on_header() recognises the
// blank line that ends the headers.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The Fetch standard's null body statuses: finished() drops such a request at once instead of
// keeping it for a read.
bool has_null_body(long status) {
  return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

std::string failure_text(CURLcode code, const char* detail, bool head_arrived) {
  if (code == CURLE_OPERATION_TIMEDOUT && !head_arrived) return "connecting to the server timed out";
  if (detail && detail[0] != '\0') return detail;
  return curl_easy_strerror(code);
}

// curl_easy_setopt is variadic and T goes through unchanged, so callers must pass the exact type
// an option expects: 1L rather than 1, or a curl_off_t for a large size.
template <class T>
bool set(CURL* handle, CURLoption option, T value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

// Shared by fetches_ (what pages can still reach), steps_ and transfers_, so a request erased from
// fetches_ stays alive while the engine thread has work on it.
struct FetchEngine::Fetch {
  FetchEngine* engine = nullptr;
  std::uint32_t rid = 0;
  PageRef owner;
  FetchRequest request;

  // Engine thread only.
  CURL* easy = nullptr;
  // libcurl keeps pointers to these lists and to the error buffer instead of copying them, so they
  // must outlast the easy handle.
  curl_slist* header_lines = nullptr;
  curl_slist* connect_to = nullptr;
  char error[CURL_ERROR_SIZE] = {};

  // Under the engine's mutex.
  bool sent = false;
  bool gone = false;  // cancelled or dropped: nothing more is delivered
  HeadCallback on_head;
  bool head_arrived = false;
  FetchHead head;
  // Body bytes received but not yet read. While a read is waiting in on_chunk this is empty, since
  // arriving bytes are handed over at once.
  std::string buffer;
  bool paused = false;
  bool complete = false;
  std::optional<std::string> failure;
  ChunkCallback on_chunk;
};

FetchEngine::FetchEngine(FetchEngineOptions options) : options_(std::move(options)) {}

Result<std::unique_ptr<FetchEngine>, std::string> FetchEngine::start(FetchEngineOptions options) {
  if (!http::curl_ready()) return Err(std::string("libcurl could not be initialised"));
  std::unique_ptr<FetchEngine> engine(new FetchEngine(std::move(options)));
  engine->multi_ = curl_multi_init();
  if (!engine->multi_) return Err(std::string("libcurl could not make a transfer set"));
  // The thread starts last because run() uses multi_. The raw pointer stays valid when the
  // unique_ptr is moved, and the destructor joins the thread.
  engine->thread_ = std::thread([raw = engine.get()] { raw->run(); });
  return engine;
}

FetchEngine::~FetchEngine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Cuts the poll in run() short so that it sees stopping_. After the join nothing else touches
  // the transfers, and they must leave multi_ before it is cleaned up. Callbacks still waiting are
  // destroyed without being called.
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  if (thread_.joinable()) thread_.join();
  for (auto& [easy, fetch] : transfers_) end_transfer(*fetch);
  transfers_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  for (auto& [rid, fetch] : fetches_) wipe_headers(fetch->request);
}

Result<std::uint32_t, std::string> FetchEngine::create(const PageRef& owner, FetchRequest request) {
  std::lock_guard lock(mutex_);
  // Requests that were created but not yet sent count as live too. Completed ones with an unread
  // body do not; trim_unread() limits those.
  const auto live = std::count_if(fetches_.begin(), fetches_.end(), [&](const auto& entry) {
    const Fetch& fetch = *entry.second;
    return fetch.owner.label == owner.label && fetch.owner.generation == owner.generation && !fetch.complete;
  });
  if (static_cast<std::size_t>(live) >= options_.live_per_page) {
    wipe_headers(request);
    return Err("this page already has " + std::to_string(live) +
               " requests in flight; cancel or finish one before starting another");
  }
  auto fetch = std::make_shared<Fetch>();
  fetch->engine = this;
  fetch->rid = next_rid_++;
  fetch->owner = owner;
  fetch->request = std::move(request);
  fetches_.emplace(fetch->rid, fetch);
  return fetch->rid;
}

void FetchEngine::send(const PageRef& owner, std::uint32_t rid, HeadCallback done) {
  std::unique_lock lock(mutex_);
  auto fetch = find(owner, rid);
  if (!fetch) {
    lock.unlock();
    return done(Err("no request with id " + std::to_string(rid)));
  }
  if (fetch->sent) {
    lock.unlock();
    return done(Err("the request " + std::to_string(rid) + " was sent already"));
  }
  fetch->sent = true;
  fetch->on_head = std::move(done);
  // Only queues the start, as the easy handle is made and used on the engine thread. From here
  // on_head is called by that thread, or by whoever discards the request.
  schedule(Step::start, fetch);
}

void FetchEngine::read(const PageRef& owner, std::uint32_t rid, ChunkCallback done) {
  std::vector<Delivery> deliveries;
  {
    std::lock_guard lock(mutex_);
    auto fetch = find(owner, rid);
    std::optional<std::string> refusal;
    if (!fetch) {
      refusal = "no request with id " + std::to_string(rid);
    } else if (!fetch->head_arrived) {
      refusal = "the request " + std::to_string(rid) + " has no response yet";
    } else if (fetch->on_chunk) {
      refusal = "a read of the request " + std::to_string(rid) + " is already waiting";
    }
    if (refusal) {
      deliveries.push_back([done = std::move(done), text = std::move(*refusal)] { done(Err(text)); });
    } else {
      fetch->on_chunk = std::move(done);
      // Answers at once when bytes are buffered or the transfer has ended; otherwise the callback
      // waits for on_body(), finished() or discard().
      if (!fetch->buffer.empty() || fetch->complete) deliveries.push_back(take_chunk(*fetch));
    }
  }
  for (auto& delivery : deliveries) delivery();
}

void FetchEngine::cancel(const PageRef& owner, std::uint32_t rid) {
  std::vector<Delivery> deliveries;
  {
    std::lock_guard lock(mutex_);
    if (auto fetch = find(owner, rid)) discard(*fetch, deliveries, "the request was cancelled");
  }
  for (auto& delivery : deliveries) delivery();
}

// The predicate runs with mutex_ held, so it must not call the engine. Matches are collected first
// because discard() erases from fetches_, which would break the loop over it.
void FetchEngine::drop_unless(const std::function<bool(const PageRef&)>& alive) {
  std::vector<Delivery> deliveries;
  {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Fetch>> dropped;
    for (const auto& [rid, fetch] : fetches_) {
      if (!alive(fetch->owner)) dropped.push_back(fetch);
    }
    for (const auto& fetch : dropped) discard(*fetch, deliveries, "the page that made the request is gone");
  }
  for (auto& delivery : deliveries) delivery();
}

std::size_t FetchEngine::request_count() const {
  std::lock_guard lock(mutex_);
  return fetches_.size();
}

// The caller must hold mutex_. The returned shared_ptr also keeps the record alive if the caller
// then erases it from the map.
std::shared_ptr<FetchEngine::Fetch> FetchEngine::find(const PageRef& owner, std::uint32_t rid) {
  const auto found = fetches_.find(rid);
  if (found == fetches_.end()) return nullptr;
  const Fetch& fetch = *found->second;
  // Another page's request is as good as unknown.
  if (fetch.owner.label != owner.label || fetch.owner.generation != owner.generation) return nullptr;
  return found->second;
}

// Call with mutex_ held. libcurl remembers a wakeup sent while no poll is running, so a step
// queued just before the poll is not left waiting for its timeout.
void FetchEngine::schedule(Step step, std::shared_ptr<Fetch> fetch) {
  steps_.emplace_back(step, std::move(fetch));
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Needs mutex_ held and a shared_ptr in the caller, since the erase may drop the map's reference.
// The callbacks are only queued in deliveries, for the caller to run after unlocking.
void FetchEngine::discard(Fetch& fetch, std::vector<Delivery>& deliveries, const std::string& why) {
  fetch.gone = true;
  if (fetch.on_head) deliveries.push_back([done = std::move(fetch.on_head), why] { done(Err(why)); });
  if (fetch.on_chunk) deliveries.push_back([done = std::move(fetch.on_chunk), why] { done(Err(why)); });
  fetch.on_head = nullptr;
  fetch.on_chunk = nullptr;
  fetch.buffer.clear();
  const auto found = fetches_.find(fetch.rid);
  if (found != fetches_.end()) {
    // An unsent request has no transfer, and a completed one is cleaned up by finished(). The
    // queued step holds its own reference past the erase.
    if (fetch.sent && !fetch.complete) schedule(Step::stop, found->second);
    fetches_.erase(found);
  }
}

// Call with mutex_ held and on_chunk set. Bytes that arrived before a failure are delivered first:
// with chunk_bytes 4 and 10 bytes buffered, reads give 4, 4 and 2. After a success the last is
// marked done; after a failure none is, and the next read gets the error. If the buffer was
// drained before the end, the final chunk is empty and done.
FetchEngine::Delivery FetchEngine::take_chunk(Fetch& fetch) {
  auto done = std::move(fetch.on_chunk);
  // A moved-from std::function has an unspecified state, so it is cleared explicitly; other code
  // tests it to see whether a read is waiting.
  fetch.on_chunk = nullptr;
  if (fetch.buffer.empty() && fetch.failure) {
    std::string why = *fetch.failure;
    fetches_.erase(fetch.rid);
    return [done = std::move(done), why = std::move(why)] { done(Err(why)); };
  }
  BodyChunk chunk;
  const std::size_t size = std::min(fetch.buffer.size(), options_.chunk_bytes);
  chunk.bytes = fetch.buffer.substr(0, size);
  fetch.buffer.erase(0, size);
  chunk.done = fetch.complete && !fetch.failure && fetch.buffer.empty();
  // Restarts a transfer that on_body() paused, once there is room again. Clearing the flag here
  // keeps later reads from queuing the same resume twice.
  if (fetch.paused && fetch.buffer.size() < options_.buffered_bytes) {
    fetch.paused = false;
    schedule(Step::resume, fetches_.at(fetch.rid));
  }
  if (chunk.done) fetches_.erase(fetch.rid);
  return [done = std::move(done), chunk = std::move(chunk)]() mutable { done(std::move(chunk)); };
}

void FetchEngine::trim_unread(const PageRef& owner) {
  std::vector<std::uint32_t> unread;
  for (const auto& [rid, fetch] : fetches_) {
    if (fetch->complete && fetch->owner.label == owner.label && fetch->owner.generation == owner.generation) {
      unread.push_back(rid);
    }
  }
  // Ids grow, so the map's order is the age.
  for (std::size_t i = 0; i + options_.unread_per_page < unread.size(); ++i) fetches_.erase(unread[i]);
}

void FetchEngine::run() {
  auto* multi = static_cast<CURLM*>(multi_);
  for (;;) {
    std::vector<std::pair<Step, std::shared_ptr<Fetch>>> steps;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Takes the whole queue in order and releases the lock before applying it, because begin()
      // and libcurl's callbacks lock mutex_ themselves.
      steps.swap(steps_);
    }
    for (const auto& [step, fetch] : steps) apply(step, fetch);

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      const auto found = transfers_.find(message->easy_handle);
      if (found == transfers_.end()) continue;
      // This copy keeps the record alive while finished() erases it from both maps. The result is
      // passed by value because the message does not survive removal of its handle.
      auto fetch = found->second;
      finished(fetch, message->data.result);
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

void FetchEngine::apply(Step step, const std::shared_ptr<Fetch>& fetch) {
  switch (step) {
    case Step::start:
      begin(fetch);
      break;
    case Step::stop:
      // The handle is null when begin() found the request already cancelled, or when the transfer
      // ended before this step was applied.
      if (fetch->easy) {
        transfers_.erase(fetch->easy);
        end_transfer(*fetch);
      }
      break;
    case Step::resume:
      // Unpausing can call on_body() before it returns, so mutex_ must not be held here.
      if (fetch->easy) curl_easy_pause(fetch->easy, CURLPAUSE_CONT);
      break;
  }
}

void FetchEngine::begin(const std::shared_ptr<Fetch>& fetch) {
  {
    std::lock_guard lock(mutex_);
    if (fetch->gone) return;
  }
  Fetch& f = *fetch;
  f.easy = curl_easy_init();
  CURL* h = f.easy;
  bool ok = h != nullptr;
  const FetchRequest& request = f.request;
  for (const auto& [name, value] : request.headers) {
    // libcurl drops a header given as "Name:" and sends "Name;" as an empty one.
    ok = ok && append(f.header_lines, value.empty() ? name + ";" : name + ": " + value);
  }
  // libcurl would otherwise hold a body back waiting for "100 Continue".
  if (request.body) ok = ok && append(f.header_lines, "Expect:");
  if (options_.routing) ok = ok && append(f.connect_to, options_.routing->connect_to);

  // Redirects are handed to the page as responses instead of being followed. A proxy's CONNECT
  // headers are suppressed because on_header() would take their 200 for the response's head.
  ok = ok && set(h, CURLOPT_URL, request.url.c_str()) && set(h, CURLOPT_NOSIGNAL, 1L) &&
       set(h, CURLOPT_FOLLOWLOCATION, 0L) && set(h, CURLOPT_PROTOCOLS_STR, "http,https") &&
       set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) && set(h, CURLOPT_ERRORBUFFER, f.error) &&
       set(h, CURLOPT_HTTPHEADER, f.header_lines) && set(h, CURLOPT_WRITEFUNCTION, &FetchEngine::on_body) &&
       set(h, CURLOPT_WRITEDATA, &f) && set(h, CURLOPT_HEADERFUNCTION, &FetchEngine::on_header) &&
       set(h, CURLOPT_HEADERDATA, &f);
  if (!options_.user_agent.empty()) ok = ok && set(h, CURLOPT_USERAGENT, options_.user_agent.c_str());
  if (request.connect_timeout.count() > 0) {
    ok = ok && set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  }
  if (request.method == "HEAD") {
    ok = ok && set(h, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET") {
    const std::string& body = request.body ? *request.body : std::string();
    if (request.method == "POST" || request.body) {
      // The size is set first because COPYPOSTFIELDS copies that many bytes at once; without it
      // libcurl would stop at the first zero byte. These options make the request a POST, so a PUT
      // with a body needs CUSTOMREQUEST below to restore its method.
      ok = ok && set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) &&
           set(h, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    if (request.method != "POST") ok = ok && set(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // Routing sends connections to the given target, checks certificates against its CA file, and
  // uses the empty proxy string to switch off proxies, including those set in the environment.
  if (options_.routing) {
    ok = ok && set(h, CURLOPT_CONNECT_TO, f.connect_to) && set(h, CURLOPT_CAINFO, options_.routing->ca_file.c_str()) &&
         set(h, CURLOPT_PROXY, "");
  }
  wipe_headers(f.request);
  if (ok) ok = curl_multi_add_handle(static_cast<CURLM*>(multi_), h) == CURLM_OK;
  if (ok) {
    transfers_.emplace(h, fetch);
    return;
  }
  end_transfer(f);
  HeadCallback done;
  {
    std::lock_guard lock(mutex_);
    // May be empty by now: a cancel during the setup has already taken the callback and answered
    // it.
    done = std::move(f.on_head);
    f.on_head = nullptr;
    fetches_.erase(f.rid);
  }
  if (done) done(Err(std::string("libcurl refused the request's options")));
}

// Engine thread only, or after it is joined. The handle goes before the lists it points to, and a
// second call finds nothing left to do.
void FetchEngine::end_transfer(Fetch& fetch) {
  if (fetch.easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), fetch.easy);
    curl_easy_cleanup(fetch.easy);
    fetch.easy = nullptr;
  }
  free_secret_list(fetch.header_lines);
  free_secret_list(fetch.connect_to);
}

void FetchEngine::finished(const std::shared_ptr<Fetch>& fetch, int result) {
  const auto code = static_cast<CURLcode>(result);
  std::vector<Delivery> deliveries;
  {
    std::lock_guard lock(mutex_);
    const std::string why = failure_text(code, fetch->error, fetch->head_arrived);
    // A discarded request has had its callbacks answered already, so only the libcurl side is left
    // to clean up.
    if (!fetch->gone) {
      fetch->complete = true;
      if (code != CURLE_OK) fetch->failure = why;
      if (!fetch->head_arrived) {
        const std::string text = code == CURLE_OK ? std::string("the server sent no response") : why;
        if (fetch->on_head) deliveries.push_back([done = std::move(fetch->on_head), text] { done(Err(text)); });
        fetch->on_head = nullptr;
        fetches_.erase(fetch->rid);
      } else if (has_null_body(fetch->head.status)) {
        // The page never reads such a body.
        fetches_.erase(fetch->rid);
      } else if (fetch->on_chunk) {
        deliveries.push_back(take_chunk(*fetch));
      } else {
        trim_unread(fetch->owner);
      }
    }
  }
  transfers_.erase(fetch->easy);
  end_transfer(*fetch);
  for (auto& delivery : deliveries) delivery();
}

std::size_t FetchEngine::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* fetch = static_cast<Fetch*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  FetchEngine& engine = *fetch->engine;
  HeadCallback done;
  FetchHead head;
  {
    std::lock_guard lock(engine.mutex_);
    // Returning a count other than the one received makes libcurl abort the transfer.
    if (fetch->gone) return 0;
    if (line.starts_with("HTTP/")) {
      // A new status line: an interim 1xx reply's headers are not the response's.
      fetch->head = FetchHead{};
      const auto code_start = line.find(' ');
      // In "HTTP/1.1 404 Not Found" the second space is at 12, which leaves "Not Found"; an HTTP/2
      // line has no reason text and leaves it empty.
      const auto text_start = code_start == std::string_view::npos ? code_start : line.find(' ', code_start + 1);
      if (text_start != std::string_view::npos) fetch->head.status_text = std::string(trimmed(line.substr(text_start)));
    } else if (trimmed(line).empty()) {
      long status = 0;
      curl_easy_getinfo(fetch->easy, CURLINFO_RESPONSE_CODE, &status);
      // The blank line after an interim reply is passed over, and head_arrived keeps trailers from
      // delivering a second head. The flag is set before the callback runs, so the callback may
      // call read() directly.
      if (status >= 200 && !fetch->head_arrived) {
        fetch->head_arrived = true;
        fetch->head.status = status;
        char* url = nullptr;
        curl_easy_getinfo(fetch->easy, CURLINFO_EFFECTIVE_URL, &url);
        fetch->head.url = url ? url : "";
        done = std::move(fetch->on_head);
        fetch->on_head = nullptr;
        head = fetch->head;
      }
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      fetch->head.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                       std::string(trimmed(line.substr(colon + 1))));
    }
  }
  if (done) done(std::move(head));
  return bytes;
}

std::size_t FetchEngine::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* fetch = static_cast<Fetch*>(user);
  const std::size_t bytes = size * count;
  FetchEngine& engine = *fetch->engine;
  Delivery delivery;
  {
    std::lock_guard lock(engine.mutex_);
    if (fetch->gone) return 0;
    // The limit is checked before appending, so the buffer can pass it by up to one write. Pausing
    // consumes nothing: libcurl offers these same bytes again after the resume.
    if (fetch->buffer.size() >= engine.options_.buffered_bytes) {
      fetch->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    fetch->buffer.append(data, bytes);
    if (fetch->on_chunk) delivery = engine.take_chunk(*fetch);
  }
  if (delivery) delivery();
  return bytes;
}

}  // namespace tolvo::shell
