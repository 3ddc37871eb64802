/*
 * Turns a SHA-256 digest into the text the downloader reports, and compares a digest text sent by
 * the client against that computed text.
 */
#include "download/digest_text.h"

#include <algorithm>
#include <cctype>

#include "lib/utf8_text.h"

namespace quorble::download {

std::string hex(platform::Sha256Digest const& digest) {
  constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (unsigned char const byte : digest) {
    // The high nibble comes first, so byte 0xa7 gives "a7".
    out.push_back(Digits[byte >> 4]);
    out.push_back(Digits[byte & 0xf]);
  }
  return out;
}

bool digest_matches(std::string_view expected, std::string_view computed_hex) {
  auto const wanted = trim_blank(expected);
  // The sizes are compared first, so std::equal never reads past computed_hex. For example, " AB12
  // " trims to "AB12" and matches "ab12".
  return !wanted.empty() && wanted.size() == computed_hex.size() &&
         std::equal(wanted.begin(), wanted.end(), computed_hex.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace quorble::download
