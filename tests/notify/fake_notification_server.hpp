// A desktop notification server for tests: owns org.freedesktop.Notifications on the session bus, answers
// its four methods and records every Notify call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/result.hpp"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GVariant GVariant;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace tolvo::testing {

class FakeNotificationServer {
 public:
  struct Call {
    std::string app_name;
    std::string summary;
    std::string body;
    bool operator==(const Call&) const = default;
    friend void PrintTo(const Call& call, std::ostream* out) {
      *out << "{" << call.app_name << " | " << call.summary << " | " << call.body << "}";
    }
  };

  // Connects to the bus at `address` and takes the well-known name.
  static Result<std::unique_ptr<FakeNotificationServer>, std::string> start(const std::string& address);
  ~FakeNotificationServer();
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  // What GetCapabilities answers from now on.
  void set_capabilities(std::vector<std::string> capabilities);
  // The calls so far once there are at least `count`, or what there is when the time is up.
  std::vector<Call> wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void forget_calls();

 private:
  FakeNotificationServer() = default;
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, void* self);

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  unsigned registration_ = 0;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> capabilities_;
  std::vector<Call> calls_;
};

}  // namespace tolvo::testing
