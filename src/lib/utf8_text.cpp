/*
 * Cleans byte strings into text. lossy_utf8 walks the input one sequence at a time, copying
 * well-formed UTF-8 and putting U+FFFD for anything else. trim_end decodes code points backwards
 * from the end and drops Unicode white space. trim_blank strips ASCII blanks only.
 */
#include "lib/utf8_text.h"

#include <array>
#include <cstdint>

namespace quorble {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Unicode White_Space beyond ASCII.
constexpr std::array<char32_t, 19> WideSpaces{0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                                              0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                              0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

bool is_space(char32_t c) {
  if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  for (char32_t const w : WideSpaces) {
    if (c == w) return true;
  }
  return false;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto const lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Continuation bytes allowed after the lead byte: the first one's range
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t need = 0;
    // lo and hi bound only the first continuation byte; the loop resets them to 80..BF for the
    // bytes after it.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead == 0xE0) {
      need = 2, lo = 0xA0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
      need = 2;
    } else if (lead == 0xED) {
      need = 2, hi = 0x9F;
    } else if (lead == 0xF0) {
      need = 3, lo = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      need = 3;
    } else if (lead == 0xF4) {
      need = 3, hi = 0x8F;
    } else {
      out += Replacement;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    std::size_t got = 0;
    // A short or broken sequence ends before the first byte out of range, and that byte is then
    // read again as a new lead. For example, "\xE2\x28" gives U+FFFD followed by "(".
    while (got < need && end < bytes.size()) {
      auto const c = static_cast<unsigned char>(bytes[end]);
      if (c < lo || c > hi) break;
      lo = 0x80, hi = 0xBF;
      ++end, ++got;
    }
    if (got == need) {
      out.append(bytes.substr(i, end - i));
    } else {
      out += Replacement;
    }
    i = end;
  }
  return out;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    // Step back to the start of the last code point.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto const lead = static_cast<unsigned char>(text[start]);
    char32_t c = 0;
    std::size_t const len = text.size() - start;
    if (len == 1) {
      c = lead;
    } else {
      // The lead keeps its low 7 - len bits: for a 3-byte sequence, 0xFF >> 4 masks with 0x0F.
      c = lead & (0xFF >> (len + 1));
      for (std::size_t k = start + 1; k < text.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    }
    if (!is_space(c)) break;
    text.remove_suffix(len);
  }
  return text;
}

std::string_view trim_blank(std::string_view text) {
  constexpr std::string_view Blank = " \t\n\v\f\r";
  auto const first = text.find_first_not_of(Blank);
  // Empty or all-blank input gives an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blank) - first + 1);
}

}  // namespace quorble
