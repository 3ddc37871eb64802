#include "llm/supervisor.h"

namespace quorble::llm {

Result<json> start(App&, json const&) { return fail("llm_start: not available in this version of the desktop host"); }

Result<json> stop(App&) { return fail("llm_stop: not available in this version of the desktop host"); }

json status(LlmState& state) {
  std::lock_guard lock(state.mutex);
  if (!state.server) return json{{"running", false}, {"port", nullptr}, {"model_id", nullptr}};
  return json{{"running", true}, {"port", state.server->port}, {"model_id", state.server->model_id}};
}

}  // namespace quorble::llm
