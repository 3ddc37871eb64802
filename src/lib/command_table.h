#pragma once
// The desktop command table: one entry per command name, each with its
// argument declarations, where it runs, and a handler shaped
// Result<json>(json const& args).

#include <functional>
#include <map>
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

struct Command {
  std::string name;
  std::vector<ArgSpec> args;
  Runs runs = Runs::Sync;
  Handler handler;
};

class CommandTable {
 public:
  // Async commands run on `workers`; their answers are handed to `post` so
  // that every reply reaches the page from the main loop.
  CommandTable(TaskPool& workers, PostToMain post);

  void add(Command command);
  [[nodiscard]] bool contains(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> names() const;

  // Sync commands run and answer before this returns (call it on the main thread).
  void dispatch(std::string_view name, json const& args, Reply reply) const;

 private:
  TaskPool& workers_;
  PostToMain post_;
  std::map<std::string, Command, std::less<>> commands_;
};

std::string command_not_found(std::string_view name);

}  // namespace quorble
