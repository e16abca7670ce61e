#include "platform/shell/gtk/main_queue.hpp"

#include <glib.h>

namespace tolvo::shell {

MainQueue::~MainQueue() {
  std::lock_guard lock(mutex_);
  if (source_ != 0) g_source_remove(source_);
  work_.clear();
}

void MainQueue::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  work_.push_back(std::move(work));
  if (source_ == 0) source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
}

int MainQueue::drain(void* self) {
  auto* queue = static_cast<MainQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue->mutex_);
    batch.swap(queue->work_);
    queue->source_ = 0;
  }
  // Work posted while this batch runs gets a new idle source and so runs after it.
  for (auto& work : batch) work();
  return G_SOURCE_REMOVE;
}

}  // namespace tolvo::shell
