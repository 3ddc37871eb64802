/*
 * Answers the page's resource questions: total memory from the platform, free space where the
 * models directory lives, and the bytes of finished model files in it.
 */
#include "download/resources.h"

#include <system_error>

#include "download/model_files.h"
#include "platform/resources.h"

namespace quorble::resources {

namespace fs = std::filesystem;

Result<json> total_ram() { return json(platform::total_memory_bytes()); }

Result<json> free_disk(AppDirs const& dirs) {
  auto dir = download::models_dir(dirs);
  if (!dir) return dir.error();
  auto available = platform::available_disk_bytes(dir.value());
  if (!available) return fail("cannot read free disk: " + available.error().message);
  return json(available.value());
}

Result<json> installed_bytes(AppDirs const& dirs) {
  auto dir = download::models_dir(dirs);
  if (!dir) return dir.error();
  std::uint64_t total = 0;
  std::error_code ec;
  fs::directory_iterator it(dir.value(), ec);
  // A directory that cannot be listed counts as holding nothing rather than as an error.
  if (ec) return json(0);
  // Only finished model files count: parts of running or paused downloads,
  // folders and links are someone else's bytes.
  for (fs::directory_iterator const end; it != end; it.increment(ec)) {
    // A listing error partway through stops the loop and returns the sum so far.
    if (ec) break;
    auto const type = it->symlink_status(ec).type();
    if (ec || type != fs::file_type::regular) continue;
    if (path_to_utf8(it->path().filename()).ends_with(download::PartSuffix)) continue;
    auto const size = it->file_size(ec);
    // A file whose size cannot be read is skipped.
    if (!ec) total += size;
  }
  return json(total);
}

}  // namespace quorble::resources
