#include "tts/speech.h"

namespace quorble::tts {

Result<json> speak(App&, json const&) { return fail("tts_speak: not available in this version of the desktop host"); }
Result<json> stop(App&) { return fail("tts_stop: not available in this version of the desktop host"); }

}  // namespace quorble::tts
