#pragma once
// The llama-server supervisor: at most one local model server runs at a time.

#include "lib/app.h"

namespace quorble::llm {

Result<json> start(App& app, json const& args);
Result<json> stop(App& app);
json status(LlmState& state);

}  // namespace quorble::llm
