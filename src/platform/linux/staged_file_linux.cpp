/*
 * Writes a replacement executable into a hidden temporary file beside the target, then swaps it
 * in. The calls go create_beside, write_all, finish_writing to fsync, then install. install sets
 * the mode, closes the file and hands both paths to a ReplaceFile, such as rename_over. The
 * destructor closes the file and deletes it unless it was installed.
 */
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "lib/log.h"
#include "platform/unique_fd.h"

namespace quorble::platform {

namespace {

namespace fs = std::filesystem;

// Used when the target cannot be examined.
constexpr mode_t DefaultExecutableMode = 0755;
constexpr mode_t PermissionBits = 0777;

// Whoever could run the old executable can run the new one; its owner
// always can.
mode_t executable_mode_like(fs::path const& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return DefaultExecutableMode;
  // For example, a 0640 target gives 0640 | 0400 | 0100 = 0740.
  return (st.st_mode & PermissionBits) | S_IRUSR | S_IXUSR;
}

// fsync on the directory makes a rename in it durable. errno is saved first because close could
// change it.
Result<Unit> sync_directory(fs::path const& dir) {
  int const fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(errno_text(errno));
  int const rc = ::fsync(fd);
  int const err = errno;
  ::close(fd);
  if (rc != 0) return fail(errno_text(err));
  return Unit{};
}

}  // namespace

Result<Unit> rename_over(fs::path const& from, fs::path const& to) {
  // rename replaces the target in one step, which needs both paths on one file system;
  // create_beside keeps them in the same directory.
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(errno_text(errno));
  // The new executable is in place either way; a failed sync only means the
  // swap might not survive a crash, which is no reason to report failure.
  if (auto synced = sync_directory(to.parent_path()); !synced) {
    log::global().warn(log::TargetLib, "[update] cannot sync " + to.parent_path().string() + ": " +
                                           synced.error().message);
  }
  return Unit{};
}

Result<StagedFile> StagedFile::create_beside(fs::path const& target) {
  fs::path const dir = target.parent_path();
  // A target "/opt/app/tool" gives "/opt/app/.tool.update-XXXXXX". mkostemp rewrites the X's in
  // place, hence the writable NUL-terminated buffer.
  std::string pattern = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int const fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create a file in " + dir.string() + ": " + errno_text(errno));
  return StagedFile(target, fs::path(name.data()), fd);
}

// The moved-from object gets fd -1 and installed_ true, so its destructor neither closes nor
// deletes anything.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      native_(std::exchange(other.native_, -1)),
      installed_(std::exchange(other.installed_, true)) {}

StagedFile::~StagedFile() {
  close_quietly();
  if (installed_ || path_.empty()) return;
  // A file that is already gone, for instance renamed onto the target, is not worth a warning.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
    log::global().warn(log::TargetLib, "[update] cannot remove " + path_.string() + ": " + errno_text(errno));
  }
}

void StagedFile::close_quietly() {
  // The field is set to -1 before closing, so no later call closes the same number twice.
  if (native_ >= 0) ::close(std::exchange(native_, -1));
}

Result<Unit> StagedFile::write_all(std::span<char const> bytes) {
  if (native_ < 0) return fail("the file is already closed");
  while (!bytes.empty()) {
    // write may take only part of the bytes; the loop continues from where it stopped and retries
    // after an interrupted call.
    ssize_t const n = ::write(native_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + path_.string() + ": " + errno_text(errno));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return Unit{};
}

Result<Unit> StagedFile::finish_writing() {
  if (native_ < 0) return fail("the file is already closed");
  if (::fsync(native_) != 0) return fail("cannot write " + path_.string() + ": " + errno_text(errno));
  return Unit{};
}

Result<Unit> StagedFile::install(ReplaceFile const& replace) {
  if (native_ < 0) return fail("the file is already closed");
  // Done before closing, while the descriptor is still open.
  if (::fchmod(native_, executable_mode_like(target_)) != 0) {
    return fail("cannot make " + path_.string() + " executable: " + errno_text(errno));
  }
  // close() may report a write the file system deferred.
  if (::close(std::exchange(native_, -1)) != 0) {
    return fail("cannot write " + path_.string() + ": " + errno_text(errno));
  }
  // On failure installed_ stays false, so the destructor deletes the temporary file.
  if (auto replaced = replace(path_, target_); !replaced) return replaced.error();
  installed_ = true;
  return Unit{};
}

}  // namespace quorble::platform
