/*
 * Defines the digest text helpers. hex() writes each byte as two lowercase hex digits, and
 * digest_matches() trims blanks off the client's digest and compares it case-blind with the
 * computed text.
 */
#include "download/sha256.h"

#include <algorithm>
#include <cctype>

namespace quorble::download {

namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view Blank = " \t\n\r\f\v";
  auto const first = s.find_first_not_of(Blank);
  if (first == std::string_view::npos) return {};
  // For example, "  ab " gives first 2 and last 3, so the length is 3 - 2 + 1 = 2 and the result
  // is "ab". An all-blank string returns empty.
  return s.substr(first, s.find_last_not_of(Blank) - first + 1);
}

}  // namespace

std::string hex(platform::Sha256Digest const& digest) {
  constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (unsigned char const byte : digest) {
    out.push_back(Digits[byte >> 4]);
    out.push_back(Digits[byte & 0xf]);
  }
  return out;
}

bool digest_matches(std::string_view expected, std::string_view computed_hex) {
  auto const wanted = trim(expected);
  return !wanted.empty() && wanted.size() == computed_hex.size() &&
         std::equal(wanted.begin(), wanted.end(), computed_hex.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace quorble::download
