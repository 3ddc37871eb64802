#pragma once
// Worker threads for asynchronous desktop commands and blocking jobs.
// Commands such as a model download or a spoken text block their worker for
// minutes, so the pool grows when every worker is busy instead of queueing
// work behind them (up to a cap); workers then stay for later jobs.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorble {

class TaskPool {
 public:
  TaskPool(std::string name, std::size_t max_threads);
  ~TaskPool();  // finishes queued tasks, then joins
  TaskPool(TaskPool const&) = delete;
  TaskPool& operator=(TaskPool const&) = delete;

  void submit(std::function<void()> task);

 private:
  void worker_loop();

  std::string name_;
  std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace quorble
