#include "tts/espeak_speech.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorble::tts {

namespace {

// The Windows pace multiple in tenths: 1 + rate/10 is (10 + rate) tenths,
// kept between 5 (half pace) and 60 (six times).
constexpr std::int32_t NormalPaceTenths = 10;
constexpr std::int32_t SlowestPaceTenths = 5;
constexpr std::int32_t FastestPaceTenths = 60;

constexpr char const* Utf8InputEncoding = "1";

}  // namespace

std::int32_t words_per_minute(std::int32_t rate) {
  std::int32_t const tenths = std::clamp(NormalPaceTenths + rate, SlowestPaceTenths, FastestPaceTenths);
  return (NormalWordsPerMinute * tenths + NormalPaceTenths / 2) / NormalPaceTenths;
}

std::optional<std::string> espeak_failure(std::string_view line) {
  constexpr std::string_view AudioError = "error: ";  // lower case: "Error: " is espeak-ng's own
  if (!line.starts_with(AudioError)) return std::nullopt;
  return "audio output failed: " + std::string(line.substr(AudioError.size()));
}

LaunchPlan espeak_plan(SpeechRequest const& request, std::filesystem::path const& program,
                       std::optional<std::filesystem::path> const& wav_file) {
  // --stdin takes the text whole; without it every line would be spoken as
  // a sentence of its own.
  LaunchPlan plan{program,
                  {"-b", Utf8InputEncoding, "-s", std::to_string(words_per_minute(request.rate))},
                  request.text,
                  espeak_failure};
  if (!request.lang.empty()) {
    plan.args.emplace_back("-v");
    plan.args.push_back(request.lang);
  }
  if (wav_file) {
    plan.args.emplace_back("-w");
    plan.args.push_back(wav_file->string());
  }
  plan.args.emplace_back("--stdin");
  return plan;
}

Result<std::filesystem::path> find_program(std::string_view name, std::string_view search_path) {
  while (!search_path.empty()) {
    auto const colon = search_path.find(':');
    auto const dir = search_path.substr(0, colon);
    search_path = colon == std::string_view::npos ? std::string_view{} : search_path.substr(colon + 1);
    if (dir.empty()) continue;
    auto const candidate = std::filesystem::path(dir) / name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return fail(std::strerror(ENOENT));
}

}  // namespace quorble::tts
