#pragma once
// One program per data directory. The first start claims the directory and
// listens for later starts; a later start finds the claim, asks the first to
// bring its window forward, and ends. Two programs on one data directory
// would share the models, the part files and the page's storage.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "lib/result.h"

namespace quorble::platform {

class InstanceClaim {
 public:
  // Claims `dir` (created when missing) for this process, or finds the
  // process that holds it; the claim ends with this object or the process.
  static Result<InstanceClaim> claim(std::filesystem::path const& dir);

  InstanceClaim(InstanceClaim&&) noexcept;
  InstanceClaim& operator=(InstanceClaim&&) noexcept;
  ~InstanceClaim();

  // True when this process holds the directory.
  [[nodiscard]] bool first() const;

  // First start only: runs `on_later_start` on a thread of its own each time
  // a later start asks; the later start learns that it was heard.
  Result<Unit> listen(std::function<void()> on_later_start);

  // How long a later start waits for the first's answer once it has reached
  // it: a first start that is hung (stopped, or stuck in its loop) is
  // reported instead of hanging this one as well.
  static constexpr std::chrono::milliseconds AnswerWait{3000};

  // Later start only: asks the first to come forward, waiting a little for a
  // first start that has claimed the directory but not begun to listen yet.
  // Answers true when the first came forward; false when the first was
  // handing the directory over and this process now holds it. Fails when the
  // first was reached but did not answer within `answer_wait`; holder_pid()
  // then names it.
  Result<bool> ask_first(std::chrono::milliseconds answer_wait = AnswerWait);

  // The process that holds the directory, as the last ask_first reached it;
  // 0 when unknown.
  [[nodiscard]] int holder_pid() const;

  // First start only: while on, later starts are told to wait for the
  // directory instead of being shown the window, because this process is
  // about to end and has started its successor (a restart, an update).
  void hand_over(bool on);

  struct State;

 private:
  explicit InstanceClaim(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quorble::platform
