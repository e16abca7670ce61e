// Runs shell work on the main thread and waits for its answer: at once when already there, otherwise
// posted in order. Callers must not hold a lock the main thread may want while they wait.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/base/result.hpp"
#include "platform/shell/gtk/application.hpp"

namespace tolvo {

// A main loop that is this slow is stuck; the caller gets an error instead of hanging with it.
inline constexpr std::chrono::seconds main_thread_wait{10};

class MainThread {
 public:
  // Made on the main thread.
  explicit MainThread(shell::Application& app) : app_(app), id_(std::this_thread::get_id()) {}

  bool is_current() const { return std::this_thread::get_id() == id_; }
  shell::Application& app() { return app_; }

  template <class Work>
  Result<std::invoke_result_t<Work&>, std::string> call(Work work) {
    using Answer = std::invoke_result_t<Work&>;
    if (is_current()) {
      if constexpr (std::is_void_v<Answer>) {
        work();
        return Ok{};
      } else {
        return work();
      }
    }
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    app_.dispatch([promise, work = std::move(work)]() mutable {
      if constexpr (std::is_void_v<Answer>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    });
    if (answer.wait_for(main_thread_wait) != std::future_status::ready) {
      return Err(std::string("the event loop did not answer in time"));
    }
    try {
      if constexpr (std::is_void_v<Answer>) {
        answer.get();
        return Ok{};
      } else {
        return answer.get();
      }
    } catch (const std::future_error&) {
      return Err(std::string("the event loop stopped"));
    }
  }

  void post(std::function<void()> work) { app_.dispatch(std::move(work)); }

 private:
  shell::Application& app_;
  std::thread::id id_;
};

}  // namespace tolvo
