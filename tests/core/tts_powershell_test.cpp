/*
 * Checks the PowerShell backend's launch plan. A first line sets $lang and $rate from the filtered
 * language and the clamped rate, the fixed script body follows it after -Command, and the text
 * goes on standard input.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tts/powershell_speech.h"

namespace quorble::tts {
namespace {

struct ScriptCase {
  std::optional<std::int64_t> rate;
  std::string lang;
  std::string first_line;
};

TEST(TtsPowerShell, CommandLineIsTheScriptAfterFixedOptionsWithTheTextOnStdin) {
  for (auto const& c : {
           // Absent rate gives 0; -12 and 20 clamp to -10 and 10. The language keeps only ASCII
           // letters and hyphens, so a quote can never close the single-quoted $lang literal, and
           // the last, non-ASCII case filters to empty.
           ScriptCase{std::nullopt, "", "$lang=''; $rate=0;\n"},
           ScriptCase{3, "en-US", "$lang='en-US'; $rate=3;\n"},
           ScriptCase{-5, "es-419", "$lang='es-'; $rate=-5;\n"},
           ScriptCase{-12, "en_US", "$lang='enUS'; $rate=-10;\n"},
           ScriptCase{20, "e'n", "$lang='en'; $rate=10;\n"},
           ScriptCase{15, "'; Stop-Computer; '", "$lang='Stop-Computer'; $rate=10;\n"},
           ScriptCase{0, "\xE6\x97\xA5\xE6\x9C\xAC", "$lang=''; $rate=0;\n"},
       }) {
    // The text holds double quotes, $(...) and a non-ASCII sign, yet must reach the program byte
    // for byte on standard input and never in the command line.
    SpeechRequest const request{"Hallo \"Welt\" $(x) \xE2\x9C\x93", filter_language(c.lang), clamp_rate(c.rate)};
    auto const plan = powershell_plan(request);
    EXPECT_EQ(plan.program, "powershell");
    EXPECT_EQ(plan.args, (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command",
                                                   c.first_line + std::string(PowerShellScriptBody)}))
        << c.lang;
    EXPECT_EQ(plan.stdin_text, request.text);
  }
}

// The log and the voice fallback depend on these exact pieces; the body
// starts with an empty line so that it stands apart from the first line.
TEST(TtsPowerShell, BodyHoldsTheFixedStatementsAndNoDoubleQuote) {
  std::string_view const body = PowerShellScriptBody;
  EXPECT_TRUE(body.starts_with("\n$ErrorActionPreference='Stop'\n"));
  EXPECT_TRUE(body.ends_with("}\n"));
  for (std::string_view const piece : {
           ").ReadToEnd()",
           "'IAsyncOperation`1'",
           "Windows.Media.SpeechSynthesis.SpeechSynthesizer",
           "Windows.Storage.Streams.DataReader",
           "Add-Type -AssemblyName System.Runtime.WindowsRuntime",
           "'winrt voices: '",
           "throw ('no winrt voice for '''+$lang+'''')",
           "[Math]::Max(0.5,[Math]::Min(6.0,1.0+$rate/10.0))",
           "System.Media.SoundPlayer",
           "'winrt failed: '",
           "Add-Type -AssemblyName System.Speech",
           "'sapi voices: '",
           "$sapi.Rate=$rate",
           "[Console]::Error.WriteLine('sapi failed: '+$_)\n    exit 1",
       }) {
    // The pace formula is the same multiple as words_per_minute in the espeak backend. With the
    // rate already clamped to -10..10, it stays between 0.5 and 2.0.
    EXPECT_NE(body.find(piece), std::string_view::npos) << piece;
  }
  // The first line uses only single quotes around filtered text, so the whole -Command argument is
  // then free of double quotes.
  EXPECT_EQ(body.find('"'), std::string_view::npos);
}

}  // namespace
}  // namespace quorble::tts
