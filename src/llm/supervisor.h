#pragma once
// The llama-server supervisor: at most one local model server runs at a time.

#include <filesystem>

#include "lib/command_args.h"
#include "lib/log.h"
#include "lib/paths.h"
#include "lib/task_pool.h"
#include "llm/llm_state.h"

namespace quorble::llm {

inline constexpr char const* ServerProgram = "llama-server";
inline constexpr char const* ServerHost = "127.0.0.1";
inline constexpr std::uint32_t DefaultContextTokens = 4096;

// What the supervisor reaches of the application.
struct Context {
  LlmState& state;
  AppDirs const& dirs;
  // Where llama-server is looked up.
  std::filesystem::path const& sidecar_dir;
  // Runs the reader of the server's output for as long as the server lives.
  TaskPool& blocking;
  log::Logger& logger;
};

// Stops whatever server runs, then starts one for args {modelId, modelPath,
// port?, ctx?, nGpuLayers?}; answers {port, pid, model_id}.
Result<json> start(Context const& context, json const& args);
// Answers null, also when no server runs.
Result<json> stop(Context const& context);
// {running, port, model_id, ctx, memory_bytes} from the record; the process is
// not asked whether it still runs. memory_bytes is what the server holds in
// memory now, null when it has ended or the system will not say.
json status(LlmState& state);

}  // namespace quorble::llm
