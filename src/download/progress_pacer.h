#pragma once
// Decides when a running download reports progress: the page redraws on every
// event, so while data flows at most one event per interval goes out.

#include <chrono>

#include "download/download_state.h"

namespace quorble::download {

inline constexpr auto ProgressInterval = std::chrono::milliseconds{350};

class ProgressPacer {
 public:
  explicit ProgressPacer(SteadyClock clock) : clock_(std::move(clock)) {}

  // An event went out now.
  void mark() { last_ = clock_(); }
  // True, and counts as an event sent, when an interval has passed since the last one.
  bool due() {
    auto const now = clock_();
    if (now - last_ < ProgressInterval) return false;
    last_ = now;
    return true;
  }

 private:
  SteadyClock clock_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace quorble::download
