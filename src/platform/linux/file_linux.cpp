#include "platform/file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/unique_fd.h"

namespace quorble::platform {

namespace {

constexpr mode_t NewFileMode = 0644;

Result<File::Native> open_fd(std::filesystem::path const& path, int flags) {
  // A link planted in the file's place would send the writes elsewhere.
  int const fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, NewFileMode);
  if (fd < 0) return fail(errno_text(errno));
  return fd;
}

}  // namespace

Result<File> File::create(std::filesystem::path const& path) {
  auto fd = open_fd(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return fd.error();
  return File(fd.value());
}

Result<File> File::append(std::filesystem::path const& path) {
  auto fd = open_fd(path, O_WRONLY | O_APPEND);
  if (!fd) return fd.error();
  return File(fd.value());
}

Result<File> File::open_read(std::filesystem::path const& path) {
  auto fd = open_fd(path, O_RDONLY);
  if (!fd) return fd.error();
  return File(fd.value());
}

File::File(File&& other) noexcept : native_(std::exchange(other.native_, None)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)close();
    native_ = std::exchange(other.native_, None);
  }
  return *this;
}

File::~File() { (void)close(); }

Result<Unit> File::write_all(std::span<char const> bytes) {
  while (!bytes.empty()) {
    ssize_t const n = ::write(native_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return Unit{};
}

Result<std::size_t> File::read_at(std::uint64_t offset, std::span<unsigned char> bytes) {
  for (;;) {
    ssize_t const got = ::pread(native_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return fail(errno_text(errno));
  }
}

Result<Unit> File::close() {
  if (native_ == None) return Unit{};
  // close() may report the first word of a failed write-back on some file
  // systems.
  if (::close(std::exchange(native_, None)) != 0) return fail(errno_text(errno));
  return Unit{};
}

Result<bool> rename_unless_taken(std::filesystem::path const& from, std::filesystem::path const& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // File systems without RENAME_NOREPLACE: a hard link is never made over an
  // existing name either.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail(errno_text(errno));
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    return fail(errno_text(errno));
  }
  (void)::unlink(from.c_str());  // the file is in place; a leftover name is only untidy
  return true;
}

}  // namespace quorble::platform
