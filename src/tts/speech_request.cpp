/*
 * Normalises a request's rate and language before a speech program sees them.
 */
#include "tts/speech_request.h"

#include <algorithm>

namespace quorble::tts {

// Clamps in 64 bits before narrowing: 25 gives 10, absent gives 0.
std::int32_t clamp_rate(std::optional<std::int64_t> rate) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(rate.value_or(NormalRate), MinRate, MaxRate));
}

std::string filter_language(std::string_view lang) {
  std::string kept;
  for (char const c : lang) {
    bool const letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter || c == '-') kept += c;
  }
  return kept;
}

}  // namespace quorble::tts
