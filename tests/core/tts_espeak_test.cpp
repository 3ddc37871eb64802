/*
 * Checks the self-contained pieces of the espeak-ng backend: how a rate maps to words per minute,
 * the launch plan built from a request, and the search of a colon-separated directory list for an
 * executable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tts/espeak_speech.h"
#include "support/test_files.h"

namespace quorble::tts {
namespace {

namespace fs = std::filesystem;

struct PaceCase {
  std::int32_t rate;
  std::int32_t words_per_minute;
};

// The same pace multiple as the Windows script: 1 + rate/10, at least a half.
TEST(TtsEspeak, RateMapsToTheWindowsPaceMultipleOfNormalWordsPerMinute) {
  // Normal pace is 175 words per minute and results round half up. Rate -3 gives 0.7 × 175 =
  // 122.5, so 123. Rate -5 and below hit the half floor, 87.5, so 88.
  for (auto const& c : {
           PaceCase{-10, 88},
           PaceCase{-6, 88},
           PaceCase{-5, 88},
           PaceCase{-4, 105},
           PaceCase{-3, 123},
           PaceCase{0, 175},
           PaceCase{5, 263},
           PaceCase{10, 350},
       }) {
    EXPECT_EQ(words_per_minute(c.rate), c.words_per_minute) << c.rate;
  }
}

struct PlanCase {
  SpeechRequest request;
  std::optional<fs::path> wav_file;
  std::vector<std::string> args;
};

TEST(TtsEspeak, PlanPassesVoiceAndPaceAsArgumentsAndTheTextOnStdin) {
  for (auto const& c : {
           // Arguments come in a fixed order: -b 1, -s with the pace, -v only for a non-empty
           // language, -w only when a WAV file is given, then --stdin. The text never becomes an
           // argument, even when empty. A language of -w still sits as the value of -v.
           PlanCase{{"hello", "", 0}, std::nullopt, {"-b", "1", "-s", "175", "--stdin"}},
           PlanCase{{"hola\nmundo", "es-", -10}, std::nullopt, {"-b", "1", "-s", "88", "-v", "es-", "--stdin"}},
           PlanCase{{"", "-w", 10}, fs::path("/dev/null"), {"-b", "1", "-s", "350", "-v", "-w", "-w", "/dev/null", "--stdin"}},
       }) {
    auto const plan = espeak_plan(c.request, "/usr/bin/espeak-ng", c.wav_file);
    EXPECT_EQ(plan.program, "/usr/bin/espeak-ng");
    EXPECT_EQ(plan.args, c.args) << c.request.lang;
    EXPECT_EQ(plan.stdin_text, c.request.text);
  }
}

TEST(TtsEspeak, FindsTheFirstExecutableFileOnTheSearchPath) {
  fs::path const root = test::make_temp_dir("quorble-tts-path");
  for (auto const* dir : {"plain", "dir", "exec", "later"}) fs::create_directories(root / dir);
  std::ofstream(root / "plain" / "speak") << "not executable";
  fs::create_directories(root / "dir" / "speak");
  for (auto const* dir : {"exec", "later"}) {
    std::ofstream(root / dir / "speak") << "#!/bin/sh\n";
    fs::permissions(root / dir / "speak", fs::perms::owner_all);
  }
  // The leading empty entries, the non-executable file and the directory named speak must all be
  // passed over; exec wins over later because it comes first.
  std::string const dirs = "::" + (root / "plain").string() + ":" + (root / "dir").string() + ":" +
                           (root / "exec").string() + ":" + (root / "later").string();

  auto const found = find_program("speak", dirs);
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(found.value(), root / "exec" / "speak");

  // With only a non-executable match and empty entries, the error is the text for a missing file,
  // not for refused permission.
  auto const missing = find_program("speak", (root / "plain").string() + "::");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory");

  fs::remove_all(root);
}

}  // namespace
}  // namespace quorble::tts
