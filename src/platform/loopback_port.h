#pragma once
// A TCP port on 127.0.0.1 that is free at this moment, for a companion
// server to bind. Nothing reserves it once it is answered.

#include <cstdint>

#include "lib/result.h"

namespace quorble::platform {

// Fails with "failed to find a free port: " or "failed to read local addr: "
// followed by the system's text.
Result<std::uint16_t> pick_loopback_port();

}  // namespace quorble::platform
