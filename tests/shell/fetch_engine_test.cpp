// The pages' request engine on its own, against the fake service, with small limits so that the
// back-pressure paths run.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/shell/plugins/fetch_engine.hpp"
#include "tests/http/fake_service.hpp"

namespace tolvo::shell {
namespace {

using namespace std::chrono_literals;

// Waits for one callback's answer.
template <class T>
class Answer {
 public:
  std::function<void(Result<T, std::string>)> callback() {
    return [this](Result<T, std::string> result) {
      std::lock_guard lock(mutex_);
      result_.emplace(std::move(result));
      ready_.notify_all();
    };
  }
  Result<T, std::string> take() {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, 30s, [&] { return result_.has_value(); })) return Err(std::string("no answer in time"));
    auto result = std::move(*result_);
    result_.reset();
    return result;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<Result<T, std::string>> result_;
};

class FetchEngineTest : public tolvo::testing::FakeServiceTest {
 protected:
  std::unique_ptr<FetchEngine> start(FetchEngineOptions options) {
    auto routing = http::loopback_routing_from_environment();
    EXPECT_TRUE(routing.ok());
    options.routing = routing.ok() ? *routing : std::nullopt;
    auto engine = FetchEngine::start(std::move(options));
    EXPECT_TRUE(engine.ok()) << (engine.ok() ? "" : engine.error());
    return engine.ok() ? std::move(*engine) : nullptr;
  }

  FetchRequest get(const std::string& path) {
    FetchRequest request;
    request.method = "GET";
    request.url = "https://api.tolvodunmo.app" + path;
    return request;
  }

  const PageRef page{"main", 1};
};

TEST_F(FetchEngineTest, ABodyLargerThanWhatIsHeldArrivesWholeAndInOrder) {
  std::string body;
  for (int line = 0; line < 70000; ++line) body += "line " + std::to_string(1000000 + line) + "\n";
  fake().add_failure(json::Value{{"path", "/v1/meta"},
                                 {"action", {{"kind", "raw"}, {"status", 200}, {"body", body}, {"contentType", "text/plain"}}}});
  FetchEngineOptions options;
  options.buffered_bytes = 16 << 10;
  options.chunk_bytes = 10000;
  auto engine = start(options);
  ASSERT_TRUE(engine);

  auto rid = engine->create(page, get("/v1/meta"));
  ASSERT_TRUE(rid.ok());
  Answer<FetchHead> head;
  engine->send(page, *rid, head.callback());
  auto got = head.take();
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->status, 200);
  // The transfer fills what it may hold and pauses until the reader catches up.
  std::this_thread::sleep_for(200ms);

  std::string read;
  int chunks = 0;
  for (;;) {
    Answer<BodyChunk> next;
    engine->read(page, *rid, next.callback());
    auto chunk = next.take();
    ASSERT_TRUE(chunk.ok()) << chunk.error();
    EXPECT_LE(chunk->bytes.size(), options.chunk_bytes);
    read += chunk->bytes;
    ++chunks;
    if (chunk->done) break;
    ASSERT_FALSE(chunk->bytes.empty());
  }
  EXPECT_EQ(read.size(), body.size());
  EXPECT_TRUE(read == body);
  EXPECT_GE(chunks, static_cast<int>(body.size() / options.chunk_bytes));
  EXPECT_EQ(engine->request_count(), 0u);
}

TEST_F(FetchEngineTest, FinishedBodiesThatNoOneReadsAreBoundedAndNullBodiesAreNotKept) {
  fake().add_failure(json::Value{{"path", "/v1/oauth/logout"}, {"action", {{"kind", "raw"}, {"status", 204}, {"body", ""}}}});
  FetchEngineOptions options;
  options.unread_per_page = 2;
  auto engine = start(options);
  ASSERT_TRUE(engine);
  for (const char* path : {"/v1/meta", "/v1/meta", "/v1/meta", "/v1/oauth/logout"}) {
    auto rid = engine->create(page, get(path));
    ASSERT_TRUE(rid.ok());
    Answer<FetchHead> head;
    engine->send(page, *rid, head.callback());
    ASSERT_TRUE(head.take().ok()) << path;
  }
  // The heads arrive before the transfers end; give them a moment to finish.
  for (int wait = 0; wait < 300 && engine->request_count() > 2; ++wait) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(engine->request_count(), 2u);
}

TEST_F(FetchEngineTest, DroppedPagesLoseTheirRequests) {
  auto engine = start({});
  ASSERT_TRUE(engine);
  const PageRef reloaded{"main", 2};
  auto dropped = engine->create(page, get("/v1/meta"));
  auto kept = engine->create(reloaded, get("/v1/meta"));
  ASSERT_TRUE(dropped.ok() && kept.ok());
  engine->drop_unless([&](const PageRef& owner) { return owner.generation == reloaded.generation; });
  EXPECT_EQ(engine->request_count(), 1u);

  Answer<FetchHead> refused;
  engine->send(page, *dropped, refused.callback());
  auto answer = refused.take();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "no request with id " + std::to_string(*dropped));
  Answer<FetchHead> head;
  engine->send(reloaded, *kept, head.callback());
  auto sent = head.take();
  ASSERT_TRUE(sent.ok()) << sent.error();
  EXPECT_EQ(sent->status, 200);
}

}  // namespace
}  // namespace tolvo::shell
