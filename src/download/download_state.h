#pragma once
// Control records of running downloads, by model id.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "lib/command_table.h"
#include "lib/log.h"
#include "lib/paths.h"
#include "platform/http_get.h"

namespace quorble::download {

// What a running transfer is asked to do, read by it as each body piece arrives.
enum class Control : std::uint8_t { Run = 0, Pause = 1, Cancel = 2 };

using ControlCell = std::atomic<std::uint8_t>;
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

struct DownloadState {
  // Held only to look up, insert, remove or signal an entry, never across
  // network or disk work.
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<ControlCell>, std::less<>> running;
  // The file names of the running transfers: two model ids may name the
  // same file, and must not write one part file together.
  std::set<std::string, std::less<>> files;
  // When a transfer gives up on a server; tests shorten them.
  platform::HttpOptions limits;
  // Paces progress events; tests drive it to script the event sequence. Set
  // it before any transfer starts.
  SteadyClock clock = [] { return std::chrono::steady_clock::now(); };
};

// What the download commands reach of the application.
struct Context {
  DownloadState& state;
  AppDirs const& dirs;
  log::Logger& logger;
  EmitEvent emit;
};

}  // namespace quorble::download
