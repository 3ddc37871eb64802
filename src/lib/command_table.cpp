#include "lib/command_table.h"

#include <exception>
#include <memory>

#include "lib/task_pool.h"

namespace quorble {

std::string command_not_found(std::string_view name) { return "command " + std::string(name) + " not found"; }

namespace {

// A handler that throws must still answer the page, and must not take the
// worker thread (and with it the process) down.
Result<json> invoke(Command const& command, json const& args) {
  try {
    return command.handler(args);
  } catch (std::exception const& e) {
    return fail(command.name + ": " + e.what());
  }
}

}  // namespace

void run_command(std::shared_ptr<Command const> command, json args, TaskPool& workers, PostToMain const& post,
                 Reply reply) {
  auto converted = convert_args(command->name, command->args, std::move(args));
  if (!converted) return reply(converted.error());
  if (command->runs == Runs::Sync) return reply(invoke(*command, converted.value()));

  // The command is shared with the job: a shell operation may be replaced
  // while it runs.
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  workers.submit([command = std::move(command), args = std::move(converted).value(), shared_reply, post] {
    auto result = std::make_shared<Result<json>>(invoke(*command, args));
    post([shared_reply, result] { (*shared_reply)(std::move(*result)); });
  });
}

CommandTable::CommandTable(TaskPool& workers, PostToMain post) : workers_(workers), post_(std::move(post)) {}

void CommandTable::add(Command command) {
  auto name = command.name;
  commands_.insert_or_assign(std::move(name), std::make_shared<Command const>(std::move(command)));
}

bool CommandTable::contains(std::string_view name) const { return commands_.find(name) != commands_.end(); }

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (auto const& [name, _] : commands_) out.push_back(name);
  return out;
}

void CommandTable::dispatch(std::string_view name, json args, Reply reply) const {
  auto const found = commands_.find(name);
  if (found == commands_.end()) return reply(fail(command_not_found(name)));
  run_command(found->second, std::move(args), workers_, post_, std::move(reply));
}

}  // namespace quorble
