#pragma once
#include "lib/command_table.h"
#include "lib/log.h"

namespace quorble {

// Writes a message of the web client to the host's log: "error" and "warn"
// keep their level, anything else is an info record.
Result<json> js_log(log::Logger& logger, json const& args);

}  // namespace quorble
