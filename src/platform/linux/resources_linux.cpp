/*
 * Reports total physical memory, a process's resident memory and the free disk space under a path,
 * all in bytes, from sysinfo, /proc and statvfs.
 */
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/resources.h"

namespace quorble::platform {

namespace {

constexpr std::uint64_t BytesPerKibibyte = 1024;

// Kernels without sysinfo() in a sandbox still expose /proc.
std::uint64_t meminfo_total_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  // Each line reads as "Key: value kB"; "MemTotal: 16384 kB" gives 16777216. A missing entry gives
  // 0.
  while (in >> key >> kib >> unit) {
    if (key == "MemTotal:") return kib * BytesPerKibibyte;
  }
  return 0;
}

}  // namespace

std::uint64_t total_memory_bytes() {
  struct sysinfo info {};
  if (sysinfo(&info) == 0 && info.totalram > 0) {
    // totalram counts units of mem_unit bytes; a zero unit is taken as 1.
    auto const unit = info.mem_unit == 0 ? 1U : info.mem_unit;
    return static_cast<std::uint64_t>(info.totalram) * unit;
  }
  return meminfo_total_bytes();
}

std::optional<std::uint64_t> process_resident_bytes(std::int64_t pid) {
  // Rejects zero and negative ids before building a /proc path.
  if (pid <= 0) return std::nullopt;
  // statm: sizes in pages, the second being the resident set.
  std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  if (!(in >> size >> resident)) return std::nullopt;
  long const page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return std::nullopt;
  // For example, 1000 resident pages of 4096 bytes give 4096000.
  return resident * static_cast<std::uint64_t>(page);
}

Result<std::uint64_t> available_disk_bytes(std::filesystem::path const& path) {
  struct statvfs vfs {};
  if (statvfs(path.c_str(), &vfs) != 0) return fail(std::error_code(errno, std::system_category()).message());
  // f_bavail counts the blocks open to unprivileged users; it is multiplied by the fragment size,
  // the unit those counts use.
  return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

}  // namespace quorble::platform
