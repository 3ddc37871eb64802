#pragma once
// Whether a run of the speech program spoke. Programs tell of a failure in
// their own way: espeak-ng without a sound device writes one line to
// standard error and still exits normally; the Windows script exits with an
// error status. Everything else they write (voice lists, the sound system's
// chatter) is no failure.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"
#include "tts/speech_backend.h"

namespace quorble::tts {

// The longest reason the page is answered, after escaping: it is shown in
// a notice, the log keeps the whole text.
inline constexpr std::size_t MaxReasonBytes = 300;

struct SpeechRun {
  std::vector<std::string> stderr_lines;  // as written, not necessarily UTF-8
  platform::Terminated end;
};

// Null when the program spoke. Otherwise why not, on one line: the first line
// the plan's `failure_line` recognises; for an error status the last line the
// program wrote, or the status itself when it wrote nothing; for a signal the
// signal. The caller has already set aside a run it stopped itself.
std::optional<std::string> speech_failure(SpeechRun const& run, FailureLine const& failure_line);

}  // namespace quorble::tts
