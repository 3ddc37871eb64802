#pragma once
// What the client asks before offering a model: memory, free disk, installed bytes.

#include "lib/app.h"

namespace quorble::resources {

Result<json> total_ram();
Result<json> free_disk(App& app);
Result<json> installed_bytes(App& app);

}  // namespace quorble::resources
