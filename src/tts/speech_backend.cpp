#include "tts/speech_backend.h"

#include <cstdlib>

#include "tts/espeak_speech.h"
#include "tts/powershell_speech.h"

namespace quorble::tts {

SpeechBackend system_backend() {
#ifdef _WIN32
  return [](SpeechRequest const& request) -> Result<LaunchPlan> { return powershell_plan(request); };
#else
  return [](SpeechRequest const& request) -> Result<LaunchPlan> {
    // Looked up per request: installing the program later needs no restart.
    char const* path = std::getenv("PATH");
    auto program = find_program(EspeakProgram, path == nullptr ? "" : path);
    if (!program) return program.error();
    return espeak_plan(request, program.value());
  };
#endif
}

Result<platform::Spawned> launch_speech(LaunchPlan const& plan) {
  return platform::spawn(plan.program, plan.args, platform::ChildOptions{.pipe_stdin = true});
}

}  // namespace quorble::tts
