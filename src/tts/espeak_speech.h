#pragma once
// Speech on Linux through espeak-ng, read from standard input at once, like
// the Windows script reads it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tts/speech_backend.h"

namespace quorble::tts {

inline constexpr char const* EspeakProgram = "espeak-ng";

// espeak-ng's own default pace.
inline constexpr std::int32_t NormalWordsPerMinute = 175;

// The pace the Windows synthesizer is given, as a multiple of its normal
// pace, is max(0.5, min(6.0, 1 + rate/10)); espeak-ng gets the same multiple
// of its normal words per minute, rounded half up: −10 to −5 give 88, 0
// gives 175, 10 gives 350.
std::int32_t words_per_minute(std::int32_t rate);

// espeak-ng (1.51) reports a sound output it cannot open or write to as a
// line "error: <the system's text>" and still exits 0; its own failures
// ("Error: ...") come with an error status. The ALSA and PulseAudio lines
// that may come before it are no failure: they also appear while speech
// plays. Answers "audio output failed: <text>" for such a line.
std::optional<std::string> espeak_failure(std::string_view line);

// `wav_file` writes the speech there instead of playing it.
LaunchPlan espeak_plan(SpeechRequest const& request, std::filesystem::path const& program,
                       std::optional<std::filesystem::path> const& wav_file = std::nullopt);

// The first executable regular file named `name` in the ':'-separated
// `search_path`; empty entries are skipped rather than meaning the working
// directory. Fails with the system's text for a missing file.
Result<std::filesystem::path> find_program(std::string_view name, std::string_view search_path);

}  // namespace quorble::tts
