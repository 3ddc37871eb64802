#pragma once
// Commands the page calls: one entry per name, each with its argument
// declarations, where it runs, and a handler shaped Result<json>(json const&
// args). The desktop command table holds the host's own; the window shell's
// operations are declared the same way (bridge_router.h), and both run
// through run_command.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/command_args.h"
#include "lib/result.h"

namespace quorble {

class TaskPool;

enum class Runs { Sync, Async };

using Handler = std::function<Result<json>(json const& args)>;
using Reply = std::function<void(Result<json>)>;
using PostToMain = std::function<void(std::function<void()>)>;
// Sends a host event to every listener of the page; callable from any thread.
using EmitEvent = std::function<void(std::string_view event, json const& payload)>;

struct Command {
  std::string name;
  std::vector<ArgSpec> args;
  Runs runs = Runs::Sync;
  Handler handler;
};

// Checks `args` against the command's declarations before anything runs; a
// Sync command then runs and answers before this returns (call it on the main
// thread), an Async one runs on `workers` and its answer is handed to `post`,
// so that every reply reaches the page from the main loop. A handler that
// throws answers with its message.
void run_command(std::shared_ptr<Command const> command, json args, TaskPool& workers, PostToMain const& post,
                 Reply reply);

class CommandTable {
 public:
  // Async commands run on `workers`; their answers are handed to `post` so
  // that every reply reaches the page from the main loop.
  CommandTable(TaskPool& workers, PostToMain post);

  void add(Command command);
  [[nodiscard]] bool contains(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> names() const;

  // Sync commands run and answer before this returns (call it on the main thread).
  void dispatch(std::string_view name, json args, Reply reply) const;

 private:
  TaskPool& workers_;
  PostToMain post_;
  std::map<std::string, std::shared_ptr<Command const>, std::less<>> commands_;
};

std::string command_not_found(std::string_view name);

}  // namespace quorble
