#include "platform/shell/single_instance/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace tolvo::shell {
namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tolvo-instance-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    path_ = *instance_socket_path("app.tolvo.test", dir_.c_str());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<InstanceListener> become_first() {
    auto first = SingleInstance::acquire(path_, "tolvo", std::nullopt);
    EXPECT_TRUE(first.ok()) << first.error();
    auto* listener = std::get_if<std::unique_ptr<InstanceListener>>(&*first);
    EXPECT_NE(listener, nullptr);
    auto owned = std::move(*listener);
    owned->start([this](Activation activation) {
      std::lock_guard lock(mutex_);
      activations_.push_back(std::move(activation));
      arrived_.notify_all();
    });
    return owned;
  }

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
  auto third = SingleInstance::acquire(path_, "tolvo", std::nullopt);
  ASSERT_TRUE(third.ok());
  EXPECT_TRUE(std::holds_alternative<Forwarded>(*third));

  ASSERT_TRUE(wait_for(2));
  EXPECT_EQ(activations_[0].deep_link, "tolvo://auth?ticket=abc");
  EXPECT_EQ(activations_[1].deep_link, std::nullopt);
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
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(path_)) << "the socket goes with the instance";
}

TEST_F(SingleInstanceTest, PassesOnlyWellFormedLinksOfTheScheme) {
  auto first = become_first();
  for (const char* link : {"https://example.com/", "tolvo://a\x01" "b"}) {
    auto later = SingleInstance::acquire(path_, "tolvo", std::string(link));
    ASSERT_TRUE(later.ok()) << later.error();
  }
  ASSERT_TRUE(wait_for(2));
  EXPECT_EQ(activations_[0].deep_link, std::nullopt);
  EXPECT_EQ(activations_[1].deep_link, std::nullopt);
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
  auto later = SingleInstance::acquire(path_, "tolvo", std::string("tolvo://x"));
  ASSERT_TRUE(wait_for(1));
  EXPECT_EQ(activations_[0].deep_link, "tolvo://x");
}

TEST(InstanceSocketPath, NeedsTheRuntimeFolder) {
  EXPECT_EQ(*instance_socket_path("app.tolvo.dunmo", "/run/user/1000"), "/run/user/1000/app.tolvo.dunmo.instance");
  EXPECT_FALSE(instance_socket_path("app.tolvo.dunmo", "").ok());
}

TEST(DeepLinkArgument, TakesTheFirstLinkOfTheScheme) {
  const char* with_link[] = {"tolvo-dunmo", "--flag", "tolvo://auth?ticket=1", "tolvo://second"};
  EXPECT_EQ(deep_link_argument(4, with_link, "tolvo"), "tolvo://auth?ticket=1");
  const char* without[] = {"tolvo-dunmo", "https://example.com", "tolvo:/x"};
  EXPECT_EQ(deep_link_argument(3, without, "tolvo"), std::nullopt);
}

}  // namespace
}  // namespace tolvo::shell
