#include "lib/bridge_router.h"

#include <exception>

#include "lib/permissions.h"

namespace quorble {

void ShellOperations::add(std::string name, Handler handler) {
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

Handler const* ShellOperations::find(std::string_view name) const {
  auto const found = handlers_.find(name);
  return found == handlers_.end() ? nullptr : &found->second;
}

BridgeRouter::BridgeRouter(CommandTable const& commands, ShellOperations const& operations)
    : commands_(commands), operations_(operations) {}

void BridgeRouter::call(std::string_view name, json const& args, Reply reply) const {
  if (name.find('.') == std::string_view::npos) return commands_.dispatch(name, args, std::move(reply));
  if (auto permitted = permissions::check_shell_operation(name); !permitted) return reply(permitted.error());
  Handler const* handler = operations_.find(name);
  if (handler == nullptr) return reply(fail(std::string(name) + " is not supported by this window shell"));
  try {
    reply((*handler)(args.is_object() ? args : json::object()));
  } catch (std::exception const& e) {
    reply(fail(std::string(name) + ": " + e.what()));
  }
}

}  // namespace quorble
