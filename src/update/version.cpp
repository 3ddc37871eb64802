/*
 * Turns semantic version text into Version values and ranks them. parse_version drops one leading
 * "v" or "V", checks and discards build metadata after "+", takes what follows the first remaining
 * "-" as pre-release identifiers, and needs exactly three core numbers. compare ranks by major,
 * minor and patch, then by pre-release identifiers. is_newer parses both strings and asks compare
 * whether the candidate ranks strictly above.
 */
#include "update/version.h"

#include <algorithm>
#include <charconv>

namespace quorble::update {

namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only ASCII letters, digits and '-' are allowed, and an empty identifier fails, so "1.0.0-" and
// "1.0.0-a..b" are refused.
bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Leading zeros are refused: "1.02.0" and "1.2.0" would otherwise be two
// spellings of one version.
bool parse_number(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  // Digit strings past the uint64 range, such as "18446744073709551616", make from_chars report
  // result_out_of_range, so they are refused.
  auto const [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && end == s.data() + s.size();
}

// Always yields at least one part: "" gives {""} and "1.2." gives {"1", "2", ""}, and callers
// reject the empty parts.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto const at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// Numeric identifiers rank below alphanumeric ones, and non-numeric ones compare byte by byte.
// Ordering by length relies on parse_version refusing leading zeros: "2" < "10" because 1 < 2.
std::strong_ordering compare_identifier(std::string const& a, std::string const& b) {
  bool const a_numeric = all_digits(a);
  bool const b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Equal-length digit strings without leading zeros order like their numbers.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  auto const bad = [&] { return fail("\"" + std::string(text) + "\" is not a semantic version"); };
  std::string_view rest = text;
  if (rest.starts_with('v') || rest.starts_with('V')) rest.remove_prefix(1);
  // "+" is cut before any "-" is sought, so "1.0.0+build-5" has no pre-release, while "1.0.0+"
  // fails on its empty part.
  if (auto const plus = rest.find('+'); plus != std::string_view::npos) {
    for (auto const part : split(rest.substr(plus + 1), '.')) {
      if (!identifier_chars(part)) return bad();
    }
    rest = rest.substr(0, plus);
  }
  std::string_view prerelease;
  bool has_prerelease = false;
  if (auto const dash = rest.find('-'); dash != std::string_view::npos) {
    prerelease = rest.substr(dash + 1);
    has_prerelease = true;
    rest = rest.substr(0, dash);
  }
  auto const core = split(rest, '.');
  Version v;
  if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) ||
      !parse_number(core[2], v.patch)) {
    return bad();
  }
  if (has_prerelease) {
    for (auto const part : split(prerelease, '.')) {
      // "0" passes but "01" does not, which keeps numeric identifiers comparable by length.
      if (!identifier_chars(part) || (all_digits(part) && part.size() > 1 && part[0] == '0')) return bad();
      v.prerelease.emplace_back(part);
    }
  }
  return v;
}

std::strong_ordering compare(Version const& a, Version const& b) {
  if (auto const c = a.major <=> b.major; c != 0) return c;
  if (auto const c = a.minor <=> b.minor; c != 0) return c;
  if (auto const c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above every pre-release of the same numbers.
  if (a.prerelease.empty() || b.prerelease.empty()) return b.prerelease.size() <=> a.prerelease.size();
  std::size_t const common = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto const c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  }
  // When all shared identifiers match, the longer list ranks higher, so 1.0.0-alpha <
  // 1.0.0-alpha.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

// The candidate is parsed first, so its error wins when both are invalid. Equal versions, or
// versions that differ only in build metadata, answer false.
Result<bool> is_newer(std::string_view candidate, std::string_view current) {
  auto c = parse_version(candidate);
  if (!c) return c.error();
  auto r = parse_version(current);
  if (!r) return r.error();
  return compare(c.value(), r.value()) == std::strong_ordering::greater;
}

}  // namespace quorble::update
