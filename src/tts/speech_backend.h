#pragma once
// The seam between the speech commands and the platform's speech program:
// a backend turns a request into a launch plan, the launcher starts it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "platform/child_process.h"
#include "tts/speech_request.h"

namespace quorble::tts {

// A line of the program's standard error that tells of a failed speech even
// when the program exits normally, turned into the reason; null for any
// other line.
using FailureLine = std::function<std::optional<std::string>(std::string_view line)>;

struct LaunchPlan {
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program's own name
  std::string stdin_text;         // written as UTF-8, then standard input is closed
  FailureLine failure_line;       // empty: only an error status is a failure
};

// Fails only when the speech program cannot be found; the error is what the
// request answers.
using SpeechBackend = std::function<Result<LaunchPlan>(SpeechRequest const&)>;

using Launcher = std::function<Result<platform::Spawned>(LaunchPlan const&)>;

// Ends a running speech process together with everything it started.
using SpeechStopper = std::function<void(platform::Child&)>;

// PowerShell on Windows, espeak-ng elsewhere.
SpeechBackend system_backend();

// Starts the plan's program with a pipe for its standard input.
Result<platform::Spawned> launch_speech(LaunchPlan const& plan);

// "taskkill /F /T /PID <pid>" on Windows; killing the process group
// elsewhere.
SpeechStopper system_stopper();

// Runs `program` (a taskkill) with taskkill_args for the child's id and waits
// for it; its outcome is ignored. The child's own handle then ends whatever
// is left, so a speech ends even where taskkill refuses or is missing.
SpeechStopper taskkill_stopper(std::filesystem::path program);

}  // namespace quorble::tts
