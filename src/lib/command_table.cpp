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

CommandTable::CommandTable(TaskPool& workers, PostToMain post) : workers_(workers), post_(std::move(post)) {}

void CommandTable::add(Command command) {
  auto name = command.name;
  commands_.insert_or_assign(std::move(name), std::move(command));
}

bool CommandTable::contains(std::string_view name) const { return commands_.find(name) != commands_.end(); }

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (auto const& [name, _] : commands_) out.push_back(name);
  return out;
}

void CommandTable::dispatch(std::string_view name, json const& args, Reply reply) const {
  auto const found = commands_.find(name);
  if (found == commands_.end()) return reply(fail(command_not_found(name)));
  Command const& command = found->second;
  auto converted = convert_args(command.name, command.args, args);
  if (!converted) return reply(converted.error());
  if (command.runs == Runs::Sync) return reply(invoke(command, converted.value()));

  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  workers_.submit([&command, args = std::move(converted).value(), shared_reply, post = post_] {
    auto result = std::make_shared<Result<json>>(invoke(command, args));
    post([shared_reply, result] { (*shared_reply)(std::move(*result)); });
  });
}

}  // namespace quorble
