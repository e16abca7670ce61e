/*
 * Exercises the history together with its side effects, the saved file and the event sent to the
 * window. The fixture gives each test a temporary home, an empty list and a recording event sink,
 * tied together by a context that the record, forget and clear functions take. Tests then compare
 * three views of one list: the snapshot, the file and the event payload. The last test runs
 * workers in parallel to check that files and events keep their order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "src/history/history_commands.hpp"
#include "src/history/history_store.hpp"
#include "tests/core/test_support.hpp"

namespace tolvo::history {
namespace {
namespace fs = std::filesystem;

// Stands in for the window side and keeps every event in the order it was delivered. Workers may
// call it at the same time, so the list is guarded by a mutex.
class RecordingEvents : public HistoryEvents {
 public:
  struct Sent {
    std::string window;
    std::string event;
    std::string payload;
  };
  void emit_to(std::string_view window, std::string_view event, const std::string& payload) override {
    // Uneven delivery times, as a busy shell has, so that saves racing each other would show.
    std::this_thread::sleep_for(std::chrono::microseconds(50 * (calls_++ % 5)));
    std::lock_guard lock(mutex_);
    sent_.push_back({std::string(window), std::string(event), payload});
  }
  // Gives a copy made under the lock, so a caller can walk it without holding the mutex.
  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  std::atomic<int> calls_{0};
  mutable std::mutex mutex_;
  std::vector<Sent> sent_;
};

HistoryEntry reading(const std::string& username, std::uint64_t now = 1700000000) {
  HistoryEntry entry;
  entry.id = history_id(username);
  entry.username = username;
  entry.score = 0.75f;
  entry.first_seen = now;
  entry.last_seen = now;
  return entry;
}

class HistoryStore : public ::testing::Test {
 protected:
  // Parses the file afresh on each call, so a comparison shows what was really written and not
  // what memory holds.
  std::vector<HistoryEntry> on_disk() const {
    return json::read<Archive>(testing::read_file(home.data_dir() / "history.json")).value().entries;
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const auto& entry : history.snapshot()) out.push_back(entry.id);
    return out;
  }

  // The order of these members matters: paths is initialised from home, and context from the three
  // members above it.
  testing::TempHome home;
  paths::AppPaths paths = home.app_paths();
  History history;
  RecordingEvents events;
  HistoryContext context{history, paths, events};
};

TEST_F(HistoryStore, EachCaptureIsSavedAndSentToTheMainWindow) {
  record_history_entry(context, reading("Alpha"));
  record_history_entry(context, reading("Beta"));

  auto list = history.snapshot();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "beta");
  EXPECT_EQ(on_disk(), list);
  std::string file = testing::read_file(home.data_dir() / "history.json");
  // The 16 characters show that the file is an indented object with an entries key, while the
  // event payload checked below is a bare array.
  EXPECT_EQ(file.substr(0, 16), "{\n  \"entries\": [");
  auto sent = events.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].window, "main");
  EXPECT_EQ(sent[1].event, "ondel://history");
  EXPECT_EQ(sent[1].payload, serialize_history(list));
  EXPECT_EQ(sent[1].payload.front(), '[');
}

TEST_F(HistoryStore, AFailedSaveIsLoggedAndTheListIsStillSent) {
  // A plain file on the way to the data folder makes the save fail with an operating system error.
  // Unlike removed permissions, this also works when the tests run as root.
  testing::write_file(home.root() / ".local/share", "a file where a folder must be");
  testing::LogWatch log;

  record_history_entry(context, reading("Alpha"));

  EXPECT_EQ(history.snapshot().size(), 1u);
  auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, "WARN");
  EXPECT_EQ(records[0].target, "tolvo_ondel_lib::history");
  EXPECT_EQ(records[0].message.find("could not save history: "), 0u) << records[0].message;
  EXPECT_NE(records[0].message.find("(os error "), std::string::npos) << records[0].message;
  ASSERT_EQ(events.sent().size(), 1u);
  EXPECT_EQ(events.sent()[0].payload, serialize_history(history.snapshot()));
}

TEST_F(HistoryStore, ForgettingAnInvalidIdChangesAndSendsNothing) {
  record_history_entry(context, reading("Alpha"));
  auto before = history.snapshot();

  for (const char* id : {"al pha", "", "alpha!"}) {
    EXPECT_EQ(forget_history_entry(context, id), before) << id;
  }
  // The single event is the one from recording Alpha; the three refused ids added none.
  EXPECT_EQ(events.sent().size(), 1u);
}

TEST_F(HistoryStore, ForgettingSavesAndSendsEvenWhenNothingMatches) {
  // These upserts bypass the context, so nothing has been saved or sent when the first forget
  // runs. The second Alpha merges with the first, leaving two entries.
  history.upsert(reading("Alpha"));
  history.upsert(reading("Beta"));
  history.upsert(reading("Alpha", 1700000100));

  // Stored ids are lower case and the given id is not folded, so "ALPHA" is well formed but
  // matches nothing. The unchanged list is still written and sent.
  auto unchanged = forget_history_entry(context, "ALPHA");
  EXPECT_EQ(unchanged.size(), 2u);
  EXPECT_EQ(events.sent().size(), 1u);
  EXPECT_EQ(on_disk(), unchanged);

  auto after = forget_history_entry(context, "alpha");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, "beta");
  EXPECT_EQ(on_disk(), after);
  EXPECT_EQ(events.sent().back().payload, serialize_history(after));
}

TEST_F(HistoryStore, ForgettingRemovesEveryEntryWithTheId) {
  // Seeding through the constructor is what allows two entries with one id, as upsert would merge
  // them. Forgetting must remove both, whereas an upsert touches just the first.
  History loaded(std::deque<HistoryEntry>{reading("a"), reading("b"), reading("a")});
  HistoryContext with_duplicates{loaded, paths, events};
  auto after = forget_history_entry(with_duplicates, "a");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, "b");
}

TEST_F(HistoryStore, ClearingEmptiesSavesAndSends) {
  record_history_entry(context, reading("Alpha"));
  EXPECT_TRUE(clear_history(context).empty());
  EXPECT_TRUE(on_disk().empty());
  EXPECT_EQ(events.sent().back().payload, "[]");
  EXPECT_EQ(testing::read_file(home.data_dir() / "history.json"), "{\n  \"entries\": []\n}");
}

TEST_F(HistoryStore, SavedHistoryLoadsBackOnTheNextStart) {
  for (int i = 0; i < 3; ++i) record_history_entry(context, reading("Player" + std::to_string(i), 1700000000 + i));
  auto loaded = load_history(paths);
  // The loaded entries are copied into a vector so that they can be compared with the snapshot,
  // order included.
  EXPECT_EQ(std::vector<HistoryEntry>(loaded.begin(), loaded.end()), history.snapshot());
}

// Saves from capture workers run at once. Each event must hold a list at least as new as the one before
// it (here, with every capture a new name below the cap, at least as long), and the last file written
// must hold the newest list.
TEST_F(HistoryStore, ConcurrentSavesNeverSendOrWriteAnOlderList) {
  // 8 × 12 gives 96 entries, which stays below the cap of 100. Going over it would drop entries,
  // and the length checks would no longer hold.
  constexpr int threads = 8, captures_each = 12;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // Steps of 100 per thread keep the names distinct: thread 0 uses p0 to p11 and thread 1 uses
      // p100 to p111. A shared name would merge and break the final count.
      for (int i = 0; i < captures_each; ++i) record_history_entry(context, reading("p" + std::to_string(t * 100 + i)));
    });
  }
  for (auto& worker : workers) worker.join();

  auto sent = events.sent();
  ASSERT_EQ(sent.size(), std::size_t{threads * captures_each});
  std::size_t previous = 0;
  for (const auto& event : sent) {
    std::size_t size = json::read<std::vector<HistoryEntry>>(event.payload).value().size();
    // Equal lengths are allowed, because two captures may both be in the list before either one's
    // event goes out. A shorter list would be an older one.
    EXPECT_GE(size, previous);
    previous = size;
  }
  auto final_list = history.snapshot();
  EXPECT_EQ(final_list.size(), std::size_t{threads * captures_each});
  EXPECT_EQ(on_disk(), final_list);
  EXPECT_EQ(sent.back().payload, serialize_history(final_list));
}

}  // namespace
}  // namespace tolvo::history
