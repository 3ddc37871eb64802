#pragma once
// Speech on Windows: a hidden Windows PowerShell runs a fixed script that
// speaks standard input through the WinRT synthesizer, falling back to the
// desktop speech API. Pure functions, so every byte can be checked anywhere.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <string_view>

#include "tts/speech_backend.h"

namespace quorble::tts {

inline constexpr char const* PowerShellProgram = "powershell";

// Everything after the first line, unchanged for every request.
extern std::string_view const PowerShellScriptBody;

// "$lang='<lang>'; $rate=<rate>;" and a line break, then the body. `lang`
// must already be filtered: it is written between single quotes.
std::string powershell_script(std::string_view lang, std::int32_t rate);

// <program> -NoProfile -NonInteractive -Command <script>, text on stdin.
LaunchPlan powershell_plan(SpeechRequest const& request, std::filesystem::path const& program = PowerShellProgram);

// /F ends without asking, /T takes every process the speech started along.
std::vector<std::string> taskkill_args(std::int64_t pid);

}  // namespace quorble::tts
