#include "llm/llm_state.h"

namespace quorble::llm {

void shutdown_server(LlmState& state, log::Logger& /*logger*/) {
  // No server can be started yet; the supervisor fills this in.
  std::lock_guard lock(state.mutex);
  state.server.reset();
}

}  // namespace quorble::llm
