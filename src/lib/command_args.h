#pragma once
// Argument conversion for commands and shell operations: every argument is checked against
// its declared key, JSON type and integer range before the command runs, so a
// rejected call never touches any state.

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/result.h"

namespace quorble {

// Records keep their keys in the order they were written: result records are
// documented field by field and the page sees them in that order.
using json = nlohmann::ordered_json;

enum class ArgType { String, Boolean, Integer };

struct IntRange {
  std::int64_t min;
  std::uint64_t max;
};

inline constexpr IntRange U16Range{0, std::numeric_limits<std::uint16_t>::max()};
inline constexpr IntRange U32Range{0, std::numeric_limits<std::uint32_t>::max()};
inline constexpr IntRange U64Range{0, std::numeric_limits<std::uint64_t>::max()};
inline constexpr IntRange I32Range{std::numeric_limits<std::int32_t>::min(),
                                   static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())};
inline constexpr IntRange I64Range{std::numeric_limits<std::int64_t>::min(),
                                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())};

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool required = true;
  IntRange range = U64Range;  // integers only
};

inline constexpr ArgSpec required_string(std::string_view key) { return {key, ArgType::String, true, {}}; }
inline constexpr ArgSpec optional_string(std::string_view key) { return {key, ArgType::String, false, {}}; }
inline constexpr ArgSpec optional_bool(std::string_view key) { return {key, ArgType::Boolean, false, {}}; }
inline constexpr ArgSpec required_int(std::string_view key, IntRange range) {
  return {key, ArgType::Integer, true, range};
}
inline constexpr ArgSpec optional_int(std::string_view key, IntRange range) {
  return {key, ArgType::Integer, false, range};
}

// Returns an object holding only the declared keys that were given with a
// non-null value; an optional key left out or sent as null is absent from it.
// The values are moved out of `args`, not copied.
Result<json> convert_args(std::string_view command, std::vector<ArgSpec> const& declarations, json args);

}  // namespace quorble
