#pragma once
// Reading text aloud through the system's speech program, one at a time.

#include "lib/app.h"

namespace quorble::tts {

// Ends the running speech, if any, then speaks args {text, rate?, lang?};
// answers null once the speech process has ended, also when it was killed
// by a newer request or a stop. Fails only when the program cannot be
// started, with the system's text.
Result<json> speak(App& app, json const& args);

// Ends the running speech, if any; answers null.
Result<json> stop(App& app);

}  // namespace quorble::tts
