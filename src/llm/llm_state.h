#pragma once
// The running llama-server child, if any. Guarded by its own lock, held only
// to read or swap the record.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "lib/log.h"

namespace quorble::llm {

struct ServerRecord {
  std::int64_t pid = 0;
  std::uint16_t port = 0;
  std::string model_id;
};

struct LlmState {
  std::mutex mutex;
  std::optional<ServerRecord> server;
};

// Stops a running server at the program's final exit.
void shutdown_server(LlmState& state, log::Logger& logger);

}  // namespace quorble::llm
