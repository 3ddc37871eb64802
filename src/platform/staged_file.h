#pragma once
// The new executable while it downloads: a hidden file in the directory of
// the executable it will replace, so that the final rename stays within one
// file system and swaps the two atomically. Until then the old executable is
// untouched; a staged file that is never installed removes itself.
// Implemented per platform.

#include <filesystem>
#include <functional>
#include <span>

#include "lib/result.h"

namespace quorble::platform {

// Puts `from` in place of `to` in one step: afterwards `to` is either the old
// file or the new one, never a mixture or missing.
using ReplaceFile = std::function<Result<Unit>(std::filesystem::path const& from, std::filesystem::path const& to)>;

// Linux: rename(2), then a sync of the directory so the swap survives a
// power loss. Windows: MoveFileExW, replacing and written through.
Result<Unit> rename_over(std::filesystem::path const& from, std::filesystem::path const& to);

class StagedFile {
 public:
#ifdef _WIN32
  using Native = void*;  // a HANDLE
  static inline Native const None = reinterpret_cast<Native>(-1);
#else
  using Native = int;
  static constexpr Native None = -1;
#endif

  static Result<StagedFile> create_beside(std::filesystem::path const& target);
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(StagedFile const&) = delete;
  StagedFile& operator=(StagedFile const&) = delete;

  [[nodiscard]] std::filesystem::path const& path() const { return path_; }
  Result<Unit> write_all(std::span<char const> bytes);
  // Makes the written bytes durable before they are verified and installed.
  Result<Unit> finish_writing();
  // Only now, once verified, does the file become executable, with the
  // target's permissions (and always runnable by its owner). Then it takes
  // the target's place.
  Result<Unit> install(ReplaceFile const& replace);

 private:
  StagedFile(std::filesystem::path target, std::filesystem::path path, Native native)
      : target_(std::move(target)), path_(std::move(path)), native_(native) {}
  void close_quietly();

  std::filesystem::path target_;
  std::filesystem::path path_;
  Native native_ = None;
  bool installed_ = false;
};

}  // namespace quorble::platform
