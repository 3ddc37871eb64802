#pragma once
// One request to speak, as every speech program receives it: the text as
// sent, the language reduced to characters that are safe on a command line
// and inside a quoted script string, and the rate within its range.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorble::tts {

// Speaking rates run from slowest to fastest; 0 is the voice's normal pace.
inline constexpr std::int32_t MinRate = -10;
inline constexpr std::int32_t MaxRate = 10;
inline constexpr std::int32_t NormalRate = 0;

struct SpeechRequest {
  std::string text;
  std::string lang;  // filtered; empty when none was asked for
  std::int32_t rate = NormalRate;
};

// Absent means normal; anything outside the range takes the nearest end.
std::int32_t clamp_rate(std::optional<std::int64_t> rate);

// Keeps ASCII letters and '-' in their order. Language tags need nothing
// else, and nothing else can then end the quoted string it is written into.
std::string filter_language(std::string_view lang);

}  // namespace quorble::tts
