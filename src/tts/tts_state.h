#pragma once
// The process id of the running speech process, if any.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace quorble::tts {

struct TtsState {
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::optional<std::int64_t>> pid = std::make_shared<std::optional<std::int64_t>>();
};

}  // namespace quorble::tts
