#pragma once
// Memory and disk figures from the operating system, one backend per platform.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "lib/result.h"

namespace quorble::platform {

// Installed physical memory; 0 when the system will not say.
std::uint64_t total_memory_bytes();

// Physical memory the process `pid` holds now (its resident set, on Windows
// its working set); nullopt when there is no such process or the system will
// not say.
std::optional<std::uint64_t> process_resident_bytes(std::int64_t pid);

// Bytes an unprivileged user may still write on the volume holding `path`.
// Fails with the system's own text.
Result<std::uint64_t> available_disk_bytes(std::filesystem::path const& path);

}  // namespace quorble::platform
