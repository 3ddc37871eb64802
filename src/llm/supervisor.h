#pragma once
// The llama-server supervisor: at most one local model server runs at a time.

#include "lib/app.h"

namespace quorble::llm {

inline constexpr char const* ServerProgram = "llama-server";
inline constexpr char const* ServerHost = "127.0.0.1";
inline constexpr std::uint32_t DefaultContextTokens = 4096;

// Stops whatever server runs, then starts one for args {modelId, modelPath,
// port?, ctx?, nGpuLayers?}; answers {port, pid, model_id}.
Result<json> start(App& app, json const& args);
// Answers null, also when no server runs.
Result<json> stop(App& app);
// {running, port, model_id, ctx, memory_bytes} from the record; the process is
// not asked whether it still runs. memory_bytes is what the server holds in
// memory now, null when it has ended or the system will not say.
json status(LlmState& state);

}  // namespace quorble::llm
