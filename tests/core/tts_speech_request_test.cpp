/*
 * Checks the two filters applied to a request before any backend: the language keeps only ASCII
 * letters and hyphens, and the rate is clamped to -10..10, with absence meaning 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "tts/speech_request.h"

namespace quorble::tts {
namespace {

struct LanguageCase {
  std::string sent;
  std::string kept;
};

TEST(TtsLanguageFilter, KeepsOnlyAsciiLettersAndHyphensInOrder) {
  for (auto const& c : {
           // Digits, underscores, quotes, spaces, backslashes, newlines, backticks and dollar
           // signs are all dropped. Every byte of a non-ASCII character goes too, so only the
           // plain n survives in the last case.
           LanguageCase{"", ""},
           LanguageCase{"en-US", "en-US"},
           LanguageCase{"es-419", "es-"},
           LanguageCase{"en_US", "enUS"},
           LanguageCase{"e'n", "en"},
           LanguageCase{"fr'; Remove-Item -Recurse C:\\; '", "frRemove-Item-RecurseC"},
           LanguageCase{"de\nDE \"x\" $(y) `z`", "deDExyz"},
           LanguageCase{"\xC3\xA9n\xE6\x97\xA5", "n"},
       }) {
    EXPECT_EQ(filter_language(c.sent), c.kept) << c.sent;
  }
}

struct RateCase {
  std::optional<std::int64_t> sent;
  std::int32_t spoken;
};

TEST(TtsRate, AbsentIsNormalAndOutOfRangeTakesTheNearestEnd) {
  for (auto const& c : {
           // The input is 64-bit, so the 32-bit extremes reach clamp_rate unchanged and land on
           // -10 and 10.
           RateCase{std::nullopt, 0},
           RateCase{0, 0},
           RateCase{-10, -10},
           RateCase{10, 10},
           RateCase{-12, -10},
           RateCase{15, 10},
           RateCase{20, 10},
           RateCase{-3, -3},
           RateCase{std::numeric_limits<std::int32_t>::min(), -10},
           RateCase{std::numeric_limits<std::int32_t>::max(), 10},
       }) {
    EXPECT_EQ(clamp_rate(c.sent), c.spoken) << (c.sent ? std::to_string(*c.sent) : "absent");
  }
}

}  // namespace
}  // namespace quorble::tts
