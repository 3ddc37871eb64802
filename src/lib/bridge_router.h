#pragma once
// Routes one call from the page's bridge: "facility.operation" names are shell
// operations, checked against the permission table; every other name is a
// desktop command. Both are Commands with declared arguments and run through
// the one run_command.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "lib/command_table.h"

namespace quorble {

// The window shell's operations ("window.minimize", "tray.set_icon" …) and
// the update facility's. Sync ones run on the main thread; those that wait
// on the network or the disk run Async, on a worker.
class ShellOperations {
 public:
  void add(Command operation);
  [[nodiscard]] std::shared_ptr<Command const> find(std::string_view name) const;

 private:
  // Operations are added and replaced on the main thread while calls are routed.
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Command const>, std::less<>> operations_;
};

// How deep a message from the page may nest. Far beyond what any command
// takes, and shallow enough that nothing which walks a value recursively
// can run out of stack on it.
inline constexpr std::size_t MaxMessageDepth = 64;

struct BridgeCall {
  std::string name;
  json args;  // an object when the message had none
};

// Reads one message from the page, {"name": ..., "args": ...}. Text that is
// not JSON (a lone surrogate, bytes that are not UTF-8) or nests deeper than
// MaxMessageDepth is refused with a message that says why, before any value
// is built from it.
Result<BridgeCall> parse_bridge_call(std::string_view text);

class BridgeRouter {
 public:
  BridgeRouter(CommandTable const& commands, ShellOperations const& operations, TaskPool& workers,
               PostToMain post);
  void call(std::string_view name, json args, Reply reply) const;

 private:
  CommandTable const& commands_;
  ShellOperations const& operations_;
  TaskPool& workers_;
  PostToMain post_;
};

}  // namespace quorble
