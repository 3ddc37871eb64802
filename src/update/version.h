#pragma once
// Semantic versions ("1.4.0", "2.0.0-beta.2", a leading "v" tolerated) and
// their precedence, which decides whether the update host offers anything
// newer than the running program.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace quorble::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated pre-release identifiers; empty for a release.
  std::vector<std::string> prerelease;
};

// Build metadata after "+" is accepted and ignored, as it has no precedence.
Result<Version> parse_version(std::string_view text);

std::strong_ordering compare(Version const& a, Version const& b);

// True only when `candidate` is a valid version of higher precedence than
// `current`; either failing to parse answers the reason.
Result<bool> is_newer(std::string_view candidate, std::string_view current);

}  // namespace quorble::update
