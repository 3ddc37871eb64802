#pragma once
// Bytes from outside (a child's output, a file path) turned into text that is
// safe to log and to send to the page, which only takes UTF-8.

#include <string>
#include <string_view>

namespace quorble {

// Valid UTF-8 as is; each maximal invalid sequence becomes one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Drops trailing Unicode white space from valid UTF-8.
std::string_view trim_end(std::string_view text);

// Drops leading and trailing ASCII blanks; safe on any bytes, valid UTF-8 or not.
std::string_view trim_blank(std::string_view text);

}  // namespace quorble
