#pragma once
// What both backends share of a child's event stream (platform/child_process.h):
// the events waiting to be taken, output cut into lines, and the end. A
// backend only waits for output or the exit and hands over what it read.
// Included by the backends only.

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "platform/child_process.h"

namespace quorble::platform {

enum class ChildStream { Stdout, Stderr };

class ChildEventQueue {
 public:
  // Windows programs end their lines with CR LF: `strip_cr` takes the CR off.
  explicit ChildEventQueue(bool strip_cr = false) : strip_cr_(strip_cr) {}

  // Bytes read from one stream; each finished line becomes an event.
  void output(ChildStream stream, std::string_view bytes);
  // The stream has ended: a last line without a newline is delivered too.
  void output_ended(ChildStream stream);
  void read_error(std::string message);
  // The last event; nothing is queued after it.
  void terminated(Terminated end);

  [[nodiscard]] bool empty() const { return pending_.empty(); }
  [[nodiscard]] bool finished() const { return finished_; }
  ChildEvent take();

 private:
  void line(ChildStream stream, std::string bytes);

  bool const strip_cr_;
  std::array<std::string, 2> partial_;  // per stream, the line not yet ended
  std::deque<ChildEvent> pending_;
  bool finished_ = false;
};

// A backend's event stream: pump() blocks until something happens and feeds
// it into the queue; ChildEvents::next() is the same for every backend.
struct ChildEvents::Impl {
  explicit Impl(bool strip_cr = false) : events(strip_cr) {}
  virtual ~Impl() = default;
  Impl(Impl const&) = delete;
  Impl& operator=(Impl const&) = delete;

  virtual void pump() = 0;

  ChildEventQueue events;
};

}  // namespace quorble::platform
