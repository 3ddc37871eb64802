/*
 * Runs tasks from one shared queue on threads started on demand up to a cap and then kept. The
 * destructor lets the workers drain the queue before it joins them.
 */
#include "lib/task_pool.h"

namespace quorble {

TaskPool::TaskPool(std::string name, std::size_t max_threads)
    : name_(std::move(name)), max_threads_(max_threads == 0 ? 1 : max_threads) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void TaskPool::submit(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  // A thread is added only when fewer workers wait than tasks are queued and the cap allows one.
  if (idle_ >= queue_.size() || threads_.size() >= max_threads_) {
    wake_.notify_one();
    return;
  }
  threads_.emplace_back([this] { worker_loop(); });
}

void TaskPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    // Checked only once the queue is empty, so tasks queued before destruction still run.
    if (stopping_) return;
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
  }
}

}  // namespace quorble
