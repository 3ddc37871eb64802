/*
 * Reports resource figures: installed physical memory, a process's working set by pid, and free
 * disk space on the volume that holds a path. The first two return 0 or no value on failure, while
 * the disk query returns the system's error text.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <string>

#include "platform/resources.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

// A volume root path: MAX_PATH characters and the terminating null.
constexpr DWORD VolumePathChars = MAX_PATH + 1;

}  // namespace

std::uint64_t total_memory_bytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return 0;
  return status.ullTotalPhys;
}

std::optional<std::uint64_t> process_resident_bytes(std::int64_t pid) {
  // A non-positive pid gives no value without asking the system.
  if (pid <= 0) return std::nullopt;
  UniqueHandle const process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  // Limited query access is enough for the memory counters.
  if (!process.valid()) return std::nullopt;
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::K32GetProcessMemoryInfo(process.get(), &counters, sizeof counters)) return std::nullopt;
  return std::uint64_t{counters.WorkingSetSize};
}

Result<std::uint64_t> available_disk_bytes(std::filesystem::path const& path) {
  wchar_t root[VolumePathChars] = {};
  // The free-space query takes a volume root, so the path is first reduced to the root of the
  // volume that holds it.
  if (!::GetVolumePathNameW(path.c_str(), root, VolumePathChars)) return fail(last_error_text());
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD total_clusters = 0;
  if (!::GetDiskFreeSpaceW(root, &sectors_per_cluster, &bytes_per_sector, &free_clusters, &total_clusters)) {
    return fail(last_error_text());
  }
  // Each factor is widened to 64 bits before multiplying, so the product does not overflow 32
  // bits. For example, 8 sectors of 512 bytes and 1000 free clusters give 4,096,000 bytes.
  return std::uint64_t{sectors_per_cluster} * std::uint64_t{bytes_per_sector} * std::uint64_t{free_clusters};
}

}  // namespace quorble::platform
