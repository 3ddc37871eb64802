#include "lib/bridge_router.h"

#include <exception>
#include <memory>

#include "lib/task_pool.h"

#include "lib/permissions.h"

namespace quorble {

void ShellOperations::add(std::string name, Handler handler, Runs runs) {
  std::lock_guard lock(mutex_);
  operations_.insert_or_assign(std::move(name), Operation{std::move(handler), runs});
}

// A copy, so an operation replaced meanwhile (the shell retires its own when
// the window goes) never leaves a caller holding a dangling handler.
std::optional<ShellOperations::Operation> ShellOperations::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto const found = operations_.find(name);
  if (found == operations_.end()) return std::nullopt;
  return found->second;
}

BridgeRouter::BridgeRouter(CommandTable const& commands, ShellOperations const& operations, TaskPool& workers,
                           PostToMain post)
    : commands_(commands), operations_(operations), workers_(workers), post_(std::move(post)) {}

namespace {

Result<json> run_operation(Handler const& handler, std::string const& name, json const& args) {
  try {
    return handler(args);
  } catch (std::exception const& e) {
    return fail(name + ": " + e.what());
  }
}

}  // namespace

void BridgeRouter::call(std::string_view name, json const& args, Reply reply) const {
  if (name.find('.') == std::string_view::npos) return commands_.dispatch(name, args, std::move(reply));
  if (auto permitted = permissions::check_shell_operation(name); !permitted) return reply(permitted.error());
  auto operation = operations_.find(name);
  if (!operation) return reply(fail(std::string(name) + " is not supported by this window shell"));
  json const arguments = args.is_object() ? args : json::object();
  if (operation->runs == Runs::Sync) return reply(run_operation(operation->handler, std::string(name), arguments));
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  workers_.submit([handler = std::move(operation->handler), name = std::string(name), arguments, shared_reply,
                   post = post_] {
    auto result = std::make_shared<Result<json>>(run_operation(handler, name, arguments));
    post([shared_reply, result] { (*shared_reply)(std::move(*result)); });
  });
}

}  // namespace quorble
