/*
 * Validates a call's arguments against its declarations and builds a new object holding only the
 * declared keys. Each accepted value is moved out of the input. The first missing or mistyped
 * argument fails the whole call.
 */
#include "lib/command_args.h"

#include <string>

namespace quorble {

namespace {

std::string describe(ArgSpec const& declared) {
  switch (declared.type) {
    case ArgType::String: return "a string";
    case ArgType::Boolean: return "a boolean";
    case ArgType::Integer:
      return "an integer from " + std::to_string(declared.range.min) + " to " + std::to_string(declared.range.max);
  }
  return "a value";
}

bool in_range(json const& value, IntRange range) {
  // Unsigned JSON numbers are tested against max alone. Signed ones test min first and compare to
  // max only when non-negative, which avoids a signed-unsigned comparison. For example, -1 fails
  // U32Range at min, and 70000 fails U16Range at 65535.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= range.max;
  if (value.is_number_integer()) {
    auto const v = value.get<std::int64_t>();
    return v >= range.min && (v < 0 || static_cast<std::uint64_t>(v) <= range.max);
  }
  return false;  // fractional numbers are not integers, whatever their value
}

bool matches(ArgSpec const& declared, json const& value) {
  switch (declared.type) {
    case ArgType::String: return value.is_string();
    case ArgType::Boolean: return value.is_boolean();
    case ArgType::Integer: return in_range(value, declared.range);
  }
  return false;
}

}  // namespace

Result<json> convert_args(std::string_view command, std::vector<ArgSpec> const& declarations, json args) {
  std::string const name(command);
  // Null arguments count as an empty object, so only required keys can fail. An array or a scalar
  // is refused outright.
  if (!args.is_null() && !args.is_object()) return fail(name + ": arguments must be a JSON object");
  json converted = json::object();
  for (auto const& declared : declarations) {
    std::string const key(declared.key);
    auto const found = args.is_object() ? args.find(key) : args.end();
    bool const absent = !args.is_object() || found == args.end() || found->is_null();
    if (absent) {
      if (declared.required) return fail(name + ": missing required argument " + key);
      continue;
    }
    if (!matches(declared, *found)) return fail(name + ": argument " + key + " must be " + describe(declared));
    converted[key] = std::move(*found);
  }
  return converted;
}

}  // namespace quorble
