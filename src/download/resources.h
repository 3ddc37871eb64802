#pragma once
// What the client asks before offering a model: memory, free disk, installed bytes.

#include "lib/command_args.h"
#include "lib/paths.h"
#include "lib/result.h"

namespace quorble::resources {

Result<json> total_ram();
Result<json> free_disk(AppDirs const& dirs);
Result<json> installed_bytes(AppDirs const& dirs);

}  // namespace quorble::resources
