#pragma once
// The running llama-server child, if any. Guarded by its own lock, held to
// read or swap the record and while a replaced server is being killed.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/log.h"
#include "platform/child_process.h"

namespace quorble::llm {

struct ServerRecord {
  std::string model_id;
  platform::Child child;
  std::uint16_t port = 0;
  // The context size the server was started with, in tokens.
  std::uint32_t ctx = 0;
  // Set by the output reader once the process has ended: its process id may
  // then belong to another program, so nothing more is read about it.
  std::shared_ptr<std::atomic<bool> const> ended;
};

// Starts a program; the seam where a test or a benchmark can step between the
// supervisor and the real process.
using Launcher = std::function<Result<platform::Spawned>(std::filesystem::path const& program,
                                                         std::vector<std::string> const& args)>;

Result<platform::Spawned> spawn_server(std::filesystem::path const& program, std::vector<std::string> const& args);

struct LlmState {
  std::mutex mutex;
  // Stays after the server ends by itself: only a stop or a later start
  // removes it, so the status keeps naming the last server started.
  std::optional<ServerRecord> server;
  // Counts the stops asked for by "llm_stop" and the final exit. A start
  // that sees it change while its server was starting stops that server:
  // a stop must leave nothing running, even one that was not recorded yet.
  std::uint64_t stops = 0;
  Launcher launch = spawn_server;
};

// Kills `record`'s server and logs the outcome; does not wait for it to end.
void kill_server(ServerRecord& record, log::Logger& logger);

// Stops and forgets the running server, if any.
void stop_current_server(LlmState& state, log::Logger& logger);

// The same for a stop the page asked for; a start still under way then
// stops its own server too.
void stop_requested(LlmState& state, log::Logger& logger);

// Stops a running server at the program's final exit.
void shutdown_server(LlmState& state, log::Logger& logger);

}  // namespace quorble::llm
