#pragma once
// Reading text aloud through the system's speech program, one at a time.

#include "lib/command_args.h"
#include "lib/log.h"
#include "lib/task_pool.h"
#include "tts/tts_state.h"

namespace quorble::tts {

// What speech reaches of the application.
struct Context {
  TtsState& state;
  // Runs the speech process and waits for it.
  TaskPool& blocking;
  log::Logger& logger;
};

// Ends the running speech, if any, then speaks args {text, rate?, lang?};
// answers null once the speech process has ended, also when it was killed
// by a newer request or a stop. Fails when the program cannot be started,
// with the system's text, and when it ran but did not speak, with its own
// short reason (speech_outcome.h): the page tells the user, who would
// otherwise hear nothing and learn nothing.
Result<json> speak(Context const& context, json const& args);

// Ends the running speech, if any; answers null.
Result<json> stop(Context const& context);

}  // namespace quorble::tts
