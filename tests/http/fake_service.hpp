// The fake service and fake Roblox APIs (tests/fakes) as a child process for C++ tests: started once per
// test program, reached over real HTTPS on loopback through the test-build host routing, and ended when
// the program ends (closing its standard input stops it even if the program crashes).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/http/client.hpp"
#include "platform/json/value.hpp"

namespace tolvo::testing {

class FakeService {
 public:
  // The running fake, started on first use; none with the reason in `why_not` when it cannot run here.
  static FakeService* shared(std::string* why_not);

  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;
  ~FakeService();

  int port() const { return port_; }
  const std::string& ca_path() const { return ca_path_; }

  // Control API; each fails the current test on an unexpected reply.
  void reset();
  void put_state(const json::Value& state);
  // Adds a failure rule (see tests/fakes/README.md) and gives back its id.
  std::string add_failure(const json::Value& rule);
  // Adds a session ({userId, token?, expiresAt?}) without the browser sign-in.
  void add_session(const json::Value& session);
  // The logged requests, oldest first; `filter` is a query such as "host=api&path=/v1/me/account".
  json::Value requests(std::string_view filter = {});
  void clear_requests();

 private:
  FakeService() = default;
  bool start(std::string* why_not);
  json::Value control(http::Method method, std::string_view path, const std::optional<json::Value>& body,
                      long expected_status);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
  std::string folder_;
  std::string ca_path_;
  std::optional<http::Client> client_;
};

// Tests that talk to the fake: each starts from an empty fake, and skips when the fake cannot run here.
class FakeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    fake_ = FakeService::shared(&why_not);
    if (fake_ == nullptr) GTEST_SKIP() << why_not;
    fake_->reset();
  }
  FakeService& fake() { return *fake_; }

 private:
  FakeService* fake_ = nullptr;
};

}  // namespace tolvo::testing
