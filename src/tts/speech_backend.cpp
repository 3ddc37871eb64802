#include "tts/speech_backend.h"

#include <cstdlib>

#include "tts/powershell_speech.h"
#ifdef _WIN32
#include "platform/windows/system_dirs.h"
#else
#include "tts/espeak_speech.h"
#endif

namespace quorble::tts {

#ifdef _WIN32
namespace {
// Windows PowerShell and taskkill, under the system directory.
constexpr wchar_t const* PowerShellRelativePath = L"WindowsPowerShell\\v1.0\\powershell.exe";
constexpr wchar_t const* TaskkillProgram = L"taskkill.exe";
}  // namespace
#endif

SpeechBackend system_backend() {
#ifdef _WIN32
  return [](SpeechRequest const& request) -> Result<LaunchPlan> {
    // The full path: a bare name would be searched for in the working
    // directory first, where anyone could have put a program of that name.
    return powershell_plan(request, platform::system_directory() / PowerShellRelativePath);
  };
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

SpeechStopper system_stopper() {
#ifdef _WIN32
  return taskkill_stopper(platform::system_directory() / TaskkillProgram);
#else
  return [](platform::Child& child) { (void)child.terminate(); };  // a process already gone is no failure
#endif
}

SpeechStopper taskkill_stopper(std::filesystem::path program) {
  return [program = std::move(program)](platform::Child& child) {
    if (auto killer = platform::spawn(program, taskkill_args(child.pid())); killer) {
      while (killer.value().events.next()) {
      }
    }
    (void)child.terminate();
  };
}

}  // namespace quorble::tts
