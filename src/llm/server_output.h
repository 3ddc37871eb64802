#pragma once
// What a llama-server child writes, turned into log records.

#include <string>

#include "lib/log.h"
#include "platform/child_process.h"

namespace quorble::llm {

// "[llm] sidecar terminated code=Some(1) signal=None"
std::string termination_record(platform::Terminated const& end);

// Logs each line and the end of the server; returns after its termination.
// Never touches the supervisor's state, so it cannot hold up a start or stop.
void log_server_output(platform::ChildEvents events, log::Logger& logger);

}  // namespace quorble::llm
