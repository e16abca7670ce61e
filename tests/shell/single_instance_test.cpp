/*
 * Launches contend for one Unix socket: the first to acquire the path gets a listener, and later
 * ones pass their deep link to it and get Forwarded back. The tests play all launches inside one
 * process, by calling acquire repeatedly or by speaking to the socket directly. Activations reach
 * the fixture through a callback that stores them under a mutex, and a test waits for the expected
 * number before it reads them. Further tests cover where the socket lives, who may enter its
 * folder, and how a link is picked from the arguments.
 */
#include "platform/shell/single_instance/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvo::shell {
namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time away from each other's sockets.
    dir_ = std::filesystem::temp_directory_path() / ("tolvo-instance-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    path_ = *instance_socket_path("app.tolvo.test", dir_.c_str());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Claims the socket, takes the listener out of the result and starts collecting its activations.
  // The caller owns the instance and must keep the pointer for as long as later launches should
  // find it, since destroying it removes the socket.
  std::unique_ptr<InstanceListener> become_first() {
    auto first = SingleInstance::acquire(path_, "tolvo", std::nullopt);
    EXPECT_TRUE(first.ok()) << first.error();
    auto* listener = std::get_if<std::unique_ptr<InstanceListener>>(&*first);
    EXPECT_NE(listener, nullptr);
    auto owned = std::move(*listener);
    take_activations(*owned);
    return owned;
  }

  // Deliveries may come from another thread, hence the lock. The callback uses the fixture's
  // members, so a listener must be destroyed before the fixture; a local in the test body is.
  void take_activations(InstanceListener& listener) {
    listener.deliver_to([this](Activation activation) {
      std::lock_guard lock(mutex_);
      activations_.push_back(std::move(activation));
      arrived_.notify_all();
    });
  }

  // A socket that takes connections but never answers them, as a hung instance would.
  int silent_listener() {
    // The kernel completes connections into the backlog without any accept, so a client can
    // connect and send but never gets a reply. The caller must close the returned descriptor.
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    EXPECT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(server, 4), 0);
    return server;
  }

  // Waits for at least this many activations and returns false after three seconds. The tests
  // index the list without the lock afterwards, so they should ask for all the activations they
  // expect.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, 3s, [&] { return activations_.size() >= count; });
  }

  std::filesystem::path dir_, path_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Activation> activations_;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsDeepLinkToTheFirst) {
  auto first = become_first();
  auto second = SingleInstance::acquire(path_, "tolvo", std::string("tolvo://auth?ticket=abc"));
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_TRUE(std::holds_alternative<Forwarded>(*second));
  // A launch without a link is handed on too, and arrives as an activation whose link is empty.
  auto third = SingleInstance::acquire(path_, "tolvo", std::nullopt);
  ASSERT_TRUE(third.ok());
  EXPECT_TRUE(std::holds_alternative<Forwarded>(*third));

  ASSERT_TRUE(wait_for(2));
  EXPECT_EQ(activations_[0].deep_link, "tolvo://auth?ticket=abc");
  EXPECT_EQ(activations_[1].deep_link, std::nullopt);
}

// The first instance is still starting: nobody takes its activations yet, but launches get their answer.
TEST_F(SingleInstanceTest, ALaunchDuringStartUpIsAnsweredAndItsLinkWaitsForTheTaker) {
  // become_first is not used here because it would attach the taker at once, and this test needs
  // the time before that.
  auto first = SingleInstance::acquire(path_, "tolvo", std::nullopt);
  ASSERT_TRUE(first.ok()) << first.error();
  auto listener = std::move(std::get<std::unique_ptr<InstanceListener>>(*first));

  const auto asked = std::chrono::steady_clock::now();
  auto second = SingleInstance::acquire(path_, "tolvo", std::string("tolvo://auth?ticket=early"));
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_TRUE(std::holds_alternative<Forwarded>(*second));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s) << "answered at once, not after the time-out";
  auto third = SingleInstance::acquire(path_, "tolvo", std::string("tolvo://auth?ticket=later"));
  ASSERT_TRUE(third.ok()) << third.error();

  // Attaching the taker releases the activations held back so far, in the order in which the
  // launches came.
  take_activations(*listener);
  ASSERT_TRUE(wait_for(2));
  EXPECT_EQ(activations_[0].deep_link, "tolvo://auth?ticket=early");
  EXPECT_EQ(activations_[1].deep_link, "tolvo://auth?ticket=later");
}

TEST_F(SingleInstanceTest, ALiveInstanceThatDoesNotAnswerIsAnErrorNotASecondInstance) {
  const int hung = silent_listener();
  // The connection succeeds but no answer comes. That must be reported as an error, because taking
  // over the path would leave two instances running.
  auto later = SingleInstance::acquire(path_, "tolvo", std::string("tolvo://x"));
  ASSERT_FALSE(later.ok());
  EXPECT_EQ(later.error(), "the running instance did not take the launch");
  EXPECT_TRUE(std::filesystem::exists(path_)) << "the live instance keeps its socket";
  close(hung);
}

TEST_F(SingleInstanceTest, LaunchesAtTheSameTimeMakeOneInstance) {
  constexpr int launches = 6;
  // Both lists have their full size before the threads start, and each thread writes only to its
  // own slot, so they need no lock.
  std::vector<std::unique_ptr<InstanceListener>> listeners(launches);
  std::vector<std::string> errors(launches);
  {
    // The threads join when this list goes out of scope at the end of the block, so all slots are
    // filled before they are counted.
    std::vector<std::jthread> threads;
    for (int i = 0; i < launches; ++i) {
      threads.emplace_back([&, i] {
        auto claimed = SingleInstance::acquire(path_, "tolvo", std::nullopt);
        if (!claimed) {
          errors[i] = claimed.error();
        } else if (auto* listener = std::get_if<std::unique_ptr<InstanceListener>>(&*claimed)) {
          listeners[i] = std::move(*listener);
          take_activations(*listeners[i]);
        }
      });
    }
  }
  int instances = 0;
  for (int i = 0; i < launches; ++i) {
    EXPECT_EQ(errors[i], "") << i;
    instances += listeners[i] != nullptr;
  }
  EXPECT_EQ(instances, 1);
  // One of the six launches became the instance, so the other five must each have reached it.
  EXPECT_TRUE(wait_for(launches - 1));
}

TEST_F(SingleInstanceTest, TakesOverASocketLeftByAnInstanceThatDied) {
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path_.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);  // the file stays, nobody listens
  ASSERT_TRUE(std::filesystem::exists(path_));
  auto first = become_first();
  EXPECT_NE(first, nullptr);
  // Destroying the listener must also delete the socket file, so that the next launch finds the
  // path free.
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(path_)) << "the socket goes with the instance";
}

TEST_F(SingleInstanceTest, PassesOnlyWellFormedLinksOfTheScheme) {
  auto first = become_first();
  // The first link has another scheme and the second holds a control byte. Its literal is split
  // because "\x01b" would be read as the single byte 0x1b. Both launches still count, only without
  // their link.
  for (const char* link : {"https://example.com/", "tolvo://a\x01" "b"}) {
    auto later = SingleInstance::acquire(path_, "tolvo", std::string(link));
    ASSERT_TRUE(later.ok()) << later.error();
  }
  ASSERT_TRUE(wait_for(2));
  EXPECT_EQ(activations_[0].deep_link, std::nullopt);
  EXPECT_EQ(activations_[1].deep_link, std::nullopt);
}

// A sign-in link is short; a longer one still shows the instance, and the instance learns that a link was
// dropped.
TEST_F(SingleInstanceTest, ALinkTooLongToPassOnIsDroppedAndTheLaunchStillHandedOn) {
  auto first = become_first();
  const std::string prefix = "tolvo://auth?ticket=";
  // The longest allowed link passes and one character more does not. A link of 8192 - 9 fills
  // exactly 8192 bytes together with the nine bytes of "activate\n".
  const std::size_t lengths[] = {max_deep_link, max_deep_link + 1, 8200, 8192 - 9, 200000};
  for (std::size_t length : lengths) {
    // The 20 characters of the prefix are taken off, so length is that of the whole link.
    auto later = SingleInstance::acquire(path_, "tolvo", prefix + std::string(length - prefix.size(), 'A'));
    ASSERT_TRUE(later.ok()) << length << ": " << later.error();
    EXPECT_TRUE(std::holds_alternative<Forwarded>(*later)) << length;
  }
  ASSERT_TRUE(wait_for(std::size(lengths)));
  EXPECT_EQ(activations_[0].deep_link, prefix + std::string(max_deep_link - prefix.size(), 'A'));
  EXPECT_FALSE(activations_[0].link_too_long);
  for (std::size_t i = 1; i < std::size(lengths); ++i) {
    EXPECT_EQ(activations_[i].deep_link, std::nullopt) << lengths[i];
    EXPECT_TRUE(activations_[i].link_too_long) << lengths[i];
  }
}

// A launch that sends more than a message may hold (an older version sent a link whole) gets its answer.
TEST_F(SingleInstanceTest, AnswersALaunchWhoseMessageRunsPastTheLimit) {
  auto first = become_first();
  for (std::size_t length : {std::size_t{8190}, std::size_t{8200}, std::size_t{100000}}) {
    const int client = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The fixed parts add 30 bytes, so the shortest message here has 8220.
    const std::string message = "activate\ntolvo://auth?ticket=" + std::string(length, 'A') + "\n";
    std::string_view rest = message;
    while (!rest.empty()) {
      // send may accept only a part, so the loop goes on with the rest. MSG_NOSIGNAL turns a
      // connection closed by the listener into an error return instead of a signal that would end
      // the test program.
      const ssize_t sent = send(client, rest.data(), rest.size(), MSG_NOSIGNAL);
      ASSERT_GT(sent, 0) << length;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    // Closing only the sending half marks the end of the message and leaves the socket open for
    // the reply.
    shutdown(client, SHUT_WR);
    // The zeros end the string after the three bytes read, as the string comparison needs.
    char reply[8] = {};
    EXPECT_EQ(read(client, reply, sizeof reply), 3) << length;
    EXPECT_STREQ(reply, "ok\n") << length;
    close(client);
  }
  ASSERT_TRUE(wait_for(3));
  for (const auto& activation : activations_) {
    EXPECT_EQ(activation.deep_link, std::nullopt);
    EXPECT_TRUE(activation.link_too_long);
  }
}

TEST_F(SingleInstanceTest, IgnoresGarbageFromAClient) {
  auto first = become_first();
  const int client = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path_.c_str());
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_GT(write(client, "hello\n", 6), 0);
  shutdown(client, SHUT_WR);
  char reply[8];
  EXPECT_EQ(read(client, reply, sizeof reply), 0) << "no acknowledgement for a message that is not ours";
  close(client);
  // A proper launch must still work afterwards. Its link is expected at index 0, so the garbage
  // must not have produced an activation.
  auto later = SingleInstance::acquire(path_, "tolvo", std::string("tolvo://x"));
  ASSERT_TRUE(wait_for(1));
  EXPECT_EQ(activations_[0].deep_link, "tolvo://x");
}

TEST(InstanceSocketPath, IsInTheRuntimeFolderOrElseInAPrivateOne) {
  EXPECT_EQ(*instance_socket_path("app.tolvo.dunmo", "/run/user/1000"), "/run/user/1000/app.tolvo.dunmo.instance");
  // The fallback folder lies outside the fixture's own, so the process id makes its name unique,
  // and the test removes it at the end.
  const std::string identifier = "app.tolvo.test-" + std::to_string(getpid());
  auto fallback = instance_socket_path(identifier, "");
  ASSERT_TRUE(fallback.ok()) << fallback.error();
  EXPECT_EQ(fallback->filename(), "instance");
  EXPECT_EQ(fallback->parent_path(), *private_instance_folder(identifier));
  std::filesystem::remove_all(fallback->parent_path());
}

TEST(PrivateInstanceFolder, IsMadeForThisUserAloneAndRefusedOtherwise) {
  const auto temp = std::filesystem::temp_directory_path() / ("tolvo-private-" + std::to_string(getpid()));
  std::filesystem::create_directories(temp);
  const auto expected = temp / ("app.tolvo.test-" + std::to_string(getuid()));

  auto made = private_instance_folder("app.tolvo.test", temp.c_str());
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(*made, expected);
  EXPECT_EQ(std::filesystem::status(expected).permissions(), std::filesystem::perms::owner_all);
  EXPECT_TRUE(private_instance_folder("app.tolvo.test", temp.c_str()).ok()) << "found again";

  // Search permission for others is enough to have the folder refused, even though they cannot
  // list it.
  std::filesystem::permissions(expected, std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  auto open_to_others = private_instance_folder("app.tolvo.test", temp.c_str());
  ASSERT_FALSE(open_to_others.ok());
  EXPECT_EQ(open_to_others.error(), expected.string() + " is not a private folder of this user");

  std::filesystem::remove_all(expected);
  // The link leads to a directory this user owns, so checking the owner of its target would not be
  // enough to refuse it.
  std::filesystem::create_directory_symlink(temp, expected);
  EXPECT_FALSE(private_instance_folder("app.tolvo.test", temp.c_str()).ok()) << "a link is not the folder";
  std::filesystem::remove_all(temp);
}

TEST(DeepLinkArgument, TakesTheFirstLinkOfTheScheme) {
  const char* with_link[] = {"tolvo-dunmo", "--flag", "tolvo://auth?ticket=1", "tolvo://second"};
  EXPECT_EQ(deep_link_argument(4, with_link, "tolvo"), "tolvo://auth?ticket=1");
  // Neither argument qualifies: one has another scheme, the other a single slash after the colon.
  const char* without[] = {"tolvo-dunmo", "https://example.com", "tolvo:/x"};
  EXPECT_EQ(deep_link_argument(3, without, "tolvo"), std::nullopt);
}

}  // namespace
}  // namespace tolvo::shell
