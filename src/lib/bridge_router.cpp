/*
 * Keeps the shell's registered operations behind a mutex and sends each bridge call either to the
 * command table or to a shell operation. parse_bridge_call reads the text twice. The first pass
 * uses MessageCheck, which builds nothing and stops on bad syntax or excess depth. The second pass
 * is a full parse, made only after the first one succeeds.
 */
#include "lib/bridge_router.h"

#include <algorithm>
#include <memory>

#include "lib/permissions.h"

namespace quorble {

void ShellOperations::add(Command operation) {
  std::lock_guard lock(mutex_);
  auto name = operation.name;
  // The name is copied out first because the operation is moved into the map's value in the same
  // statement.
  operations_.insert_or_assign(std::move(name), std::make_shared<Command const>(std::move(operation)));
}

// Shared, so an operation replaced meanwhile (the shell retires its own when
// the window goes) never leaves a caller holding a dangling handler.
std::shared_ptr<Command const> ShellOperations::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto const found = operations_.find(name);
  if (found == operations_.end()) return nullptr;
  return found->second;
}

BridgeRouter::BridgeRouter(CommandTable const& commands, ShellOperations const& operations, TaskPool& workers,
                           PostToMain post)
    : commands_(commands), operations_(operations), workers_(workers), post_(std::move(post)) {}

namespace {

// Walks the text once without building anything, so that a message too
// deep to handle is refused before it exists.
class MessageCheck final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, string_t const&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, std::string const&, json::exception const& e) override {
    std::string_view what = e.what();
    // "[json.exception.parse_error.101] parse error at ..." without the tag.
    if (what.starts_with('[')) what.remove_prefix(std::min(what.size(), what.find("] ") + 2));
    problem = std::string(what);
    return false;
  }

  std::string problem;

 private:
  // Objects and arrays count toward one shared depth. The 65th nested opening returns false, which
  // stops sax_parse with problem already set.
  bool enter() {
    if (++depth_ <= MaxMessageDepth) return true;
    problem = "nested deeper than " + std::to_string(MaxMessageDepth) + " levels";
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

}  // namespace

Result<BridgeCall> parse_bridge_call(std::string_view text) {
  MessageCheck check;
  if (!json::sax_parse(text, &check)) return fail("malformed bridge message: " + check.problem);
  // The same text has just passed the first pass without a syntax error, so this parse is expected
  // to succeed.
  json message = json::parse(text);
  if (!message.is_object() || !message.contains("name") || !message["name"].is_string()) {
    return fail("malformed bridge message: expected an object with a name");
  }
  BridgeCall call{std::move(message["name"].get_ref<std::string&>()), json::object()};
  // A missing or null "args" leaves the empty object in place. Any other value, even a non-object,
  // is passed on as sent.
  if (auto found = message.find("args"); found != message.end() && !found->is_null()) call.args = std::move(*found);
  return call;
}

void BridgeRouter::call(std::string_view name, json args, Reply reply) const {
  // A name without a dot goes straight to the command table. A dotted name is checked against the
  // permissions before it is looked up, so an unpermitted name is refused even when no such
  // operation is registered.
  if (name.find('.') == std::string_view::npos) return commands_.dispatch(name, std::move(args), std::move(reply));
  if (auto permitted = permissions::check_shell_operation(name); !permitted) return reply(permitted.error());
  auto operation = operations_.find(name);
  if (!operation) return reply(fail(std::string(name) + " is not supported by this window shell"));
  run_command(std::move(operation), std::move(args), workers_, post_, std::move(reply));
}

}  // namespace quorble
