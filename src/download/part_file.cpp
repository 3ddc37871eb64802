/*
 * Wraps a POSIX descriptor for a part file. create truncates, append adds to the end, write_all
 * loops until every byte is written, and close reports the error returned by the descriptor's
 * close.
 */
#include "download/part_file.h"

#include <fcntl.h>

namespace quorble::download {

namespace {

constexpr mode_t PartFileMode = 0644;

Result<UniqueFd> open_fd(std::filesystem::path const& path, int flags) {
  // O_CLOEXEC keeps the descriptor out of child processes. The mode applies only when O_CREAT
  // makes a new file.
  int const fd = ::open(path.c_str(), flags | O_CLOEXEC, PartFileMode);
  if (fd < 0) return fail(errno_text(errno));
  return UniqueFd(fd);
}

}  // namespace

Result<PartFile> PartFile::create(std::filesystem::path const& path) {
  auto fd = open_fd(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return fd.error();
  return PartFile(std::move(fd).value());
}

Result<PartFile> PartFile::append(std::filesystem::path const& path) {
  auto fd = open_fd(path, O_WRONLY | O_APPEND);
  if (!fd) return fd.error();
  return PartFile(std::move(fd).value());
}

Result<Unit> PartFile::write_all(std::span<char const> bytes) {
  while (!bytes.empty()) {
    ssize_t const n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    // A short write advances the span past the bytes taken, and the loop writes the rest.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return Unit{};
}

Result<Unit> PartFile::close() {
  if (int const err = fd_.close(); err != 0) return fail(errno_text(err));
  return Unit{};
}

}  // namespace quorble::download
