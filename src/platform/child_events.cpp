/*
 * Cuts a child's raw output into line events and queues them until taken, while ChildEvents::next
 * pumps the backend until an event is queued or the stream has ended. Each stream keeps its
 * unfinished line in partial_ between output calls. output_ended flushes that line, and terminated
 * queues the last event and marks the queue finished.
 */
#include "platform/child_events.h"

#include <utility>

namespace quorble::platform {

void ChildEventQueue::line(ChildStream stream, std::string bytes) {
  if (stream == ChildStream::Stdout) {
    pending_.emplace_back(StdoutLine{std::move(bytes)});
  } else {
    pending_.emplace_back(StderrLine{std::move(bytes)});
  }
}

void ChildEventQueue::output(ChildStream stream, std::string_view bytes) {
  auto& partial = partial_[static_cast<std::size_t>(stream)];
  std::size_t start = 0;
  // Example: with "ab" pending, the bytes "c\nde\nf" yield the lines "abc" and "de", and "f" waits
  // for the next call.
  for (auto nl = bytes.find('\n'); nl != std::string_view::npos; nl = bytes.find('\n', start)) {
    partial.append(bytes.substr(start, nl - start));
    // Only the CR right before the newline goes, so "x\r\r\n" yields "x\r".
    if (strip_cr_ && !partial.empty() && partial.back() == '\r') partial.pop_back();
    line(stream, std::exchange(partial, {}));
    start = nl + 1;
  }
  partial.append(bytes.substr(start));
}

void ChildEventQueue::output_ended(ChildStream stream) {
  auto& partial = partial_[static_cast<std::size_t>(stream)];
  if (!partial.empty()) line(stream, std::exchange(partial, {}));
}

void ChildEventQueue::read_error(std::string message) { pending_.emplace_back(ReadError{std::move(message)}); }

void ChildEventQueue::terminated(Terminated end) {
  pending_.emplace_back(end);
  finished_ = true;
}

ChildEvent ChildEventQueue::take() {
  // The queue must not be empty here; next only calls take after checking that.
  ChildEvent event = std::move(pending_.front());
  pending_.pop_front();
  return event;
}

ChildEvents::ChildEvents(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ChildEvents::~ChildEvents() = default;
ChildEvents::ChildEvents(ChildEvents&&) noexcept = default;
ChildEvents& ChildEvents::operator=(ChildEvents&&) noexcept = default;

std::optional<ChildEvent> ChildEvents::next() {
  if (!impl_) return std::nullopt;
  // A pump may queue nothing, for example after an interrupted poll or a read that ended mid-line,
  // so it repeats until an event arrives or the queue is finished and drained.
  while (impl_->events.empty()) {
    if (impl_->events.finished()) return std::nullopt;
    impl_->pump();
  }
  return impl_->events.take();
}

}  // namespace quorble::platform
