#pragma once
// Child processes whose output is read line by line: companion programs
// (the local model server, the speech program) run as children of the host.
//
// A child runs in a process group of its own, so terminating it also ends
// whatever it started. Its process is reaped by whoever drains its events,
// or by the last of the handle and the event stream to go: a child never
// stays behind as a zombie, and a process id is never signalled once it has
// been reaped (the number may belong to someone else by then).
//
// A child never outlives the host, not even a host that crashed or was
// killed: a model server left behind would hold gigabytes of memory with
// nobody to stop it.
//
// Implemented per platform.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/result.h"

namespace quorble::platform {

struct ChildOptions {
  // Gives the child a pipe for its standard input; otherwise it reads the
  // null device.
  bool pipe_stdin = false;
};

// One line of output: its bytes as written (not necessarily UTF-8), without
// the newline. A last line without a newline is delivered too.
struct StdoutLine {
  std::string bytes;
};
struct StderrLine {
  std::string bytes;
};
// Reading the output failed; events continue, up to Terminated.
struct ReadError {
  std::string message;
};
// Always the last event.
struct Terminated {
  std::optional<int> code;    // set when the process exited
  std::optional<int> signal;  // set when a signal ended it
};

using ChildEvent = std::variant<StdoutLine, StderrLine, ReadError, Terminated>;

class ChildEvents {
 public:
  struct Impl;
  explicit ChildEvents(std::unique_ptr<Impl> impl);
  ~ChildEvents();
  ChildEvents(ChildEvents&&) noexcept;
  ChildEvents& operator=(ChildEvents&&) noexcept;

  // Blocks until the next event. Lines keep their order within a stream.
  // Once the child has ended, what it wrote before is delivered, then
  // Terminated; after that the stream answers nullopt. Output written later
  // by processes the child left behind is not read.
  std::optional<ChildEvent> next();

 private:
  std::unique_ptr<Impl> impl_;
};

class Child {
 public:
  struct Impl;
  explicit Child(std::unique_ptr<Impl> impl);
  // Kills the child's group unless the child has already been reaped.
  ~Child();
  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;

  [[nodiscard]] std::int64_t pid() const;

  // Kills the child's whole process group at once, without waiting for it
  // to end. A child that has already ended counts as terminated.
  Result<Unit> terminate();

  // Only for a child spawned with pipe_stdin. Blocks while the pipe is full;
  // a child that stopped reading answers an error instead of a signal.
  Result<Unit> write_stdin(std::string_view bytes);
  // The child then reads end of file.
  void close_stdin();

 private:
  std::unique_ptr<Impl> impl_;
};

struct Spawned {
  Child child;
  ChildEvents events;
};

// Starts `program` (a path, not searched for) with `args` after its own
// name, in the host's working directory and environment.
Result<Spawned> spawn(std::filesystem::path const& program, std::vector<std::string> const& args,
                      ChildOptions const& options = {});

// A companion program shipped in `dir`: `name` plus the platform's
// executable suffix. It must be an executable file.
Result<std::filesystem::path> find_sidecar(std::filesystem::path const& dir, std::string_view name);

}  // namespace quorble::platform
