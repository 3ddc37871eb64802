/*
 * Stops the recorded llama-server child; every path takes the record out of LlmState under its
 * mutex and then terminates the process. stop_requested and shutdown_server also bump stops, so a
 * start still under way can tell that it must kill its own server. shutdown_server kills only
 * after it releases the lock and ignores whether the kill succeeded.
 */
#include "llm/llm_state.h"

#include <utility>

namespace quorble::llm {

Result<platform::Spawned> spawn_server(std::filesystem::path const& program, std::vector<std::string> const& args) {
  return platform::spawn(program, args);
}

void kill_server(ServerRecord& record, log::Logger& logger) {
  auto const pid = std::to_string(record.child.pid());
  if (auto killed = record.child.terminate(); killed) {
    logger.info(log::TargetLlm, "[llm] killed sidecar pid=" + pid);
  } else {
    logger.warn(log::TargetLlm, "[llm] failed to kill sidecar pid=" + pid + ": " + killed.error().message);
  }
}

void stop_current_server(LlmState& state, log::Logger& logger) {
  // The lock stays held while killing, so a status read never names a
  // server that is already being stopped.
  std::lock_guard lock(state.mutex);
  // Taking the record with exchange empties state.server before the kill, so no reader sees it
  // afterwards.
  auto record = std::exchange(state.server, std::nullopt);
  if (!record) return;
  kill_server(*record, logger);
}

void stop_requested(LlmState& state, log::Logger& logger) {
  std::lock_guard lock(state.mutex);
  ++state.stops;
  auto record = std::exchange(state.server, std::nullopt);
  if (!record) return;
  kill_server(*record, logger);
}

void shutdown_server(LlmState& state, log::Logger& logger) {
  std::optional<ServerRecord> record;
  {
    std::lock_guard lock(state.mutex);
    ++state.stops;
    record = std::exchange(state.server, std::nullopt);
  }
  if (!record) return;
  (void)record->child.terminate();
  logger.info(log::TargetLlm, "[llm] killed sidecar pid=" + std::to_string(record->child.pid()) + " on app exit");
}

}  // namespace quorble::llm
