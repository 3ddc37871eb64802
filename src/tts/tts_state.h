#pragma once
// The speech process that is running now, if any: at most one speaks at a
// time, and every newer request or a stop ends the one before it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/child_process.h"
#include "tts/speech_backend.h"

namespace quorble::tts {

struct SpeechSlot {
  // Held only to read or swap the fields, never while a process is started,
  // written to or killed.
  std::mutex mutex;
  // Numbers every "tts_speak" and "tts_stop" in the order they arrive. A
  // speech whose request is no longer the newest must not play: without
  // this, a stop (or a second request) that arrives while a process is
  // being started would find nothing to end, and two texts could sound at
  // once.
  std::uint64_t newest_request = 0;
  struct Speaking {
    std::uint64_t request;
    // Shared with the job that waits for it; terminating kills the process
    // group, and is safe once the process has been reaped.
    std::shared_ptr<platform::Child> child;
  };
  std::optional<Speaking> speaking;
};

struct TtsState {
  // Shared with running jobs, which may outlive the application's state
  // while the blocking pool winds down.
  std::shared_ptr<SpeechSlot> slot = std::make_shared<SpeechSlot>();
  SpeechBackend backend = system_backend();
  Launcher launch = launch_speech;
  SpeechStopper stop_process = system_stopper();
};

}  // namespace quorble::tts
