/*
 * Writes a replacement for a file under a hidden, randomly named file in the same directory, then
 * puts it in the target's place. create_beside picks the name and opens the file exclusively.
 * write_all and finish_writing fill and flush it. install closes the handle and hands both paths
 * to the caller's replace function. Until install succeeds, the destructor closes the handle and
 * deletes the file. rename_over is a replace-existing move with write-through.
 */
#include <windows.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "lib/log.h"
#include "lib/paths.h"
#include "platform/staged_file.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

namespace fs = std::filesystem;

constexpr DWORD LargestIo = std::numeric_limits<DWORD>::max() / 2;
constexpr int NameAttempts = 100;
constexpr char const* NameLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t NameSuffixLength = 6;

std::string random_suffix() {
  // Each thread seeds its own generator once. The suffix only varies names, and a collision just
  // costs another attempt.
  thread_local std::mt19937 random{std::random_device{}()};
  // NameLetters holds 62 characters, so each six-letter suffix is one of 62^6 strings.
  std::uniform_int_distribution<std::size_t> pick(0, std::char_traits<char>::length(NameLetters) - 1);
  std::string suffix;
  for (std::size_t i = 0; i < NameSuffixLength; ++i) suffix += NameLetters[pick(random)];
  return suffix;
}

}  // namespace

Result<Unit> rename_over(fs::path const& from, fs::path const& to) {
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(last_error_text());
  }
  return Unit{};
}

Result<StagedFile> StagedFile::create_beside(fs::path const& target) {
  fs::path const dir = target.parent_path();
  // CREATE_NEW never opens a file that is already there, a planted link included.
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    // A target app.exe gives a name such as .app.exe.update-aB3x9Q in the same directory, so the
    // later rename stays on one volume.
    fs::path const path = dir / path_from_utf8("." + path_to_utf8(target.filename()) + ".update-" + random_suffix());
    HANDLE const handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return StagedFile(target, path, handle);
    // Only a name clash moves on to the next name; any other error ends the search at once.
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      return fail("cannot create a file in " + path_to_utf8(dir) + ": " + last_error_text());
    }
  }
  return fail("cannot create a file in " + path_to_utf8(dir) + ": every name tried is taken");
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      native_(std::exchange(other.native_, None)),
      installed_(std::exchange(other.installed_, true)) {}

StagedFile::~StagedFile() {
  close_quietly();
  // An installed file now lives at the target and must stay. An empty path leaves nothing to
  // remove.
  if (installed_ || path_.empty()) return;
  // A file that is already gone is fine. Other delete failures are only logged, because a
  // destructor cannot return them.
  if (!::DeleteFileW(path_.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    log::global().warn(log::TargetLib, "[update] cannot remove " + path_to_utf8(path_) + ": " + last_error_text());
  }
}

void StagedFile::close_quietly() {
  if (native_ != None) ::CloseHandle(std::exchange(native_, None));
}

Result<Unit> StagedFile::write_all(std::span<char const> bytes) {
  if (native_ == None) return fail("the file is already closed");
  while (!bytes.empty()) {
    DWORD written = 0;
    auto const want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), LargestIo));
    if (!::WriteFile(native_, bytes.data(), want, &written, nullptr)) {
      return fail("cannot write " + path_to_utf8(path_) + ": " + last_error_text());
    }
    bytes = bytes.subspan(written);
  }
  return Unit{};
}

Result<Unit> StagedFile::finish_writing() {
  if (native_ == None) return fail("the file is already closed");
  // Pushes the written data to storage while the handle is still open, before install renames the
  // file.
  if (!::FlushFileBuffers(native_)) return fail("cannot write " + path_to_utf8(path_) + ": " + last_error_text());
  return Unit{};
}

// Windows has no execute bit: a file named like the target runs as it does.
Result<Unit> StagedFile::install(ReplaceFile const& replace) {
  if (native_ == None) return fail("the file is already closed");
  // None is stored before the close result is checked, so a failed close is not tried again by the
  // destructor.
  if (!::CloseHandle(std::exchange(native_, None))) {
    return fail("cannot write " + path_to_utf8(path_) + ": " + last_error_text());
  }
  // If replace fails, installed_ stays false and the destructor later deletes the staged file.
  if (auto replaced = replace(path_, target_); !replaced) return replaced.error();
  installed_ = true;
  return Unit{};
}

}  // namespace quorble::platform
