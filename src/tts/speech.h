#pragma once
// Reading text aloud through the system's speech program, one at a time.

#include "lib/app.h"

namespace quorble::tts {

Result<json> speak(App& app, json const& args);
Result<json> stop(App& app);

}  // namespace quorble::tts
