#include "shell/gtk/shell_operations.h"

#include <limits>

namespace quorble::shell::gtk {

OperationRegistrar::~OperationRegistrar() {
  for (auto const& name : names_) {
    operations_.add(name, [name](json const&) -> Result<json> { return fail(name + ": the window has closed"); });
  }
}

void OperationRegistrar::add(std::string name, Handler handler) {
  names_.push_back(name);
  operations_.add(std::move(name), std::move(handler));
}

Result<std::string> string_arg(std::string_view operation, json const& args, char const* key) {
  auto const found = args.find(key);
  if (found == args.end() || !found->is_string()) {
    return fail(std::string(operation) + ": " + key + " must be a string");
  }
  return found->get<std::string>();
}

Result<std::string> optional_string_arg(std::string_view operation, json const& args, char const* key) {
  auto const found = args.find(key);
  if (found == args.end() || found->is_null()) return std::string();
  return string_arg(operation, args, key);
}

Result<std::optional<long long>> optional_integer_arg(std::string_view operation, json const& args, char const* key) {
  auto const found = args.find(key);
  if (found == args.end() || found->is_null()) return std::optional<long long>();
  if (found->is_number_unsigned()) {
    auto const value = found->get<unsigned long long>();
    if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
      return fail(std::string(operation) + ": " + key + " is out of range");
    }
    return std::optional<long long>(static_cast<long long>(value));
  }
  if (found->is_number_integer()) return std::optional<long long>(found->get<long long>());
  return fail(std::string(operation) + ": " + key + " must be an integer");
}

}  // namespace quorble::shell::gtk
