#include "tts/speech_outcome.h"

#include "lib/log.h"
#include "lib/utf8_text.h"

namespace quorble::tts {

namespace {

// Escaped like a log record, so a program cannot put line breaks or
// terminal controls into the notice.
std::string reason(std::string_view text) { return log::record_text(lossy_utf8(trim_blank(text)), MaxReasonBytes); }

}  // namespace

std::optional<std::string> speech_failure(SpeechRun const& run, FailureLine const& failure_line) {
  if (failure_line) {
    for (auto const& line : run.stderr_lines) {
      if (auto found = failure_line(trim_blank(line))) return reason(*found);
    }
  }
  auto const last_said = [&]() -> std::optional<std::string> {
    for (auto line = run.stderr_lines.rbegin(); line != run.stderr_lines.rend(); ++line) {
      if (!trim_blank(*line).empty()) return reason(*line);
    }
    return std::nullopt;
  };
  if (run.end.code && *run.end.code != 0) {
    return last_said().value_or("speech program exited with code " + std::to_string(*run.end.code));
  }
  // Killed from outside: what it wrote before says nothing about why.
  if (run.end.signal) return "speech program ended by signal " + std::to_string(*run.end.signal);
  return std::nullopt;
}

}  // namespace quorble::tts
