/*
 * Decodes padded standard Base64 through a lookup table built at compile time, refusing wrong
 * lengths, foreign characters and non-zero leftover bits.
 */
#include "update/base64.h"

#include <array>

namespace quorble::update {

namespace {

constexpr std::uint8_t Invalid = 0xff;
constexpr std::size_t QuantumChars = 4;

// Every byte outside the alphabet maps to Invalid; each alphabet character maps to its index, 0 to
// 63.
constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(Invalid);
  constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < Alphabet.size(); ++i) table[static_cast<unsigned char>(Alphabet[i])] = i;
  return table;
}

constexpr auto Table = make_table();

}  // namespace

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.size() % QuantumChars != 0) return fail("Base64 text has a length that is not a multiple of 4");
  // At most two trailing '=' are stripped; a third, as in "A===", stays in the body and is refused
  // as a character.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string_view const body = text.substr(0, text.size() - padding);

  std::vector<std::uint8_t> out;
  out.reserve(body.size() * 3 / 4);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (char const c : body) {
    std::uint8_t const value = Table[static_cast<unsigned char>(c)];
    if (value == Invalid) return fail("Base64 text holds a character outside the alphabet");
    bits = (bits << 6) | value;
    bit_count += 6;
    // Each character adds six bits and a full byte is taken from the top, leaving 0 to 6 bits;
    // "TQ==" yields 'M' and leaves four bits, which must be zero.
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // Leftover bits must be zero, so each byte string has exactly one text.
  if (bits != 0) return fail("Base64 text is not in canonical form");
  return out;
}

}  // namespace quorble::update
