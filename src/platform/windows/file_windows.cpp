/*
 * Wraps a Windows file handle in File. create makes a file or truncates one for writing, append
 * opens an existing file so that writes go to its end, and open_read opens it for positional
 * reads. All three go through open_handle, which refuses a path that is a reparse point. The
 * handle moves between File objects and is closed once, by close or by the destructor.
 * rename_unless_taken moves a file only where the new name is free.
 */
#include <windows.h>

#include <limits>
#include <utility>

#include "platform/file.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

// Others may read the part file while it grows (the digest), and rename or
// delete it once it is closed.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Caps the byte count of a single WriteFile or ReadFile call so that it fits a DWORD with room to
// spare.
constexpr DWORD LargestIo = std::numeric_limits<DWORD>::max() / 2;

// A link planted in the file's place would send the writes elsewhere: the
// link itself is opened, never its target, and then refused.
Result<File::Native> open_handle(std::filesystem::path const& path, DWORD access, DWORD disposition) {
  HANDLE const handle = ::CreateFileW(path.c_str(), access, ShareAll, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(last_error_text());
  BY_HANDLE_FILE_INFORMATION info{};
  // A failed information query is refused as well, so only a handle known not to be a reparse
  // point is returned.
  if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(handle);
    return fail("the file is a link");
  }
  return handle;
}

}  // namespace

Result<File> File::create(std::filesystem::path const& path) {
  // CREATE_ALWAYS creates the file or truncates an existing one to zero length.
  auto handle = open_handle(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!handle) return handle.error();
  return File(handle.value());
}

Result<File> File::append(std::filesystem::path const& path) {
  // Append-only access: every write lands at the current end.
  auto handle = open_handle(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_EXISTING);
  if (!handle) return handle.error();
  return File(handle.value());
}

Result<File> File::open_read(std::filesystem::path const& path) {
  auto handle = open_handle(path, GENERIC_READ, OPEN_EXISTING);
  if (!handle) return handle.error();
  return File(handle.value());
}

// The moved-from File holds None, so its destructor closes nothing.
File::File(File&& other) noexcept : native_(std::exchange(other.native_, None)) {}

File& File::operator=(File&& other) noexcept {
  // A self-move is skipped so that the handle is not closed and then kept. Otherwise the current
  // handle is closed first, and any error from that close is dropped.
  if (this != &other) {
    (void)close();
    native_ = std::exchange(other.native_, None);
  }
  return *this;
}

File::~File() { (void)close(); }

Result<Unit> File::write_all(std::span<char const> bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    auto const want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), LargestIo));
    if (!::WriteFile(native_, bytes.data(), want, &written, nullptr)) return fail(last_error_text());
    // WriteFile may write fewer bytes than asked. The span advances by what was written and the
    // loop sends the rest: with 10 bytes and 4 written, the next call gets 6.
    bytes = bytes.subspan(written);
  }
  return Unit{};
}

Result<std::size_t> File::read_at(std::uint64_t offset, std::span<unsigned char> bytes) {
  OVERLAPPED at{};
  // The 64-bit offset is split across the OVERLAPPED pair; offset 0x100000010 gives Offset 0x10
  // and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // At most LargestIo bytes are read per call. The count returned is what was actually read, which
  // can be less than the span.
  auto const want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), LargestIo));
  if (!::ReadFile(native_, bytes.data(), want, &got, &at)) {
    DWORD const err = ::GetLastError();
    // Reading at or past the end is reported as zero bytes read, not as a failure.
    if (err == ERROR_HANDLE_EOF) return std::size_t{0};
    return fail(win_error_text(err));
  }
  return std::size_t{got};
}

Result<Unit> File::close() {
  if (native_ == None) return Unit{};
  // native_ becomes None before CloseHandle's result is checked, so the destructor does not try a
  // failed close again.
  if (!::CloseHandle(std::exchange(native_, None))) return fail(last_error_text());
  return Unit{};
}

Result<bool> rename_unless_taken(std::filesystem::path const& from, std::filesystem::path const& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing name is refused.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  DWORD const error = ::GetLastError();
  // Either code means the target name exists. false tells the caller the rename did not happen;
  // any other error fails.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  return fail(win_error_text(error));
}

}  // namespace quorble::platform
