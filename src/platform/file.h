#pragma once
// A file written and read by position, as the downloader needs it: the part
// file is appended to by one thread while another reads it back for the
// digest. Implemented per platform.

#include <cstdint>
#include <filesystem>
#include <span>

#include "lib/result.h"

namespace quorble::platform {

class File {
 public:
#ifdef _WIN32
  using Native = void*;  // a HANDLE
  static inline Native const None = reinterpret_cast<Native>(-1);
#else
  using Native = int;
  static constexpr Native None = -1;
#endif

  // A symbolic link in the file's place is never followed: opening fails.
  // Creates the file, or empties an existing one.
  static Result<File> create(std::filesystem::path const& path);
  // Opens an existing file to add to its end; never creates one.
  static Result<File> append(std::filesystem::path const& path);
  static Result<File> open_read(std::filesystem::path const& path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(File const&) = delete;
  File& operator=(File const&) = delete;
  ~File();

  Result<Unit> write_all(std::span<char const> bytes);
  // Reads up to bytes.size() from `offset`; 0 at the end of the file.
  Result<std::size_t> read_at(std::uint64_t offset, std::span<unsigned char> bytes);
  // Closes now, reporting a write the system had deferred. Errors are the
  // system's own text.
  Result<Unit> close();

 private:
  explicit File(Native native) : native_(native) {}
  Native native_ = None;
};

// Gives `from` the name `to` unless a file of that name exists: answers
// false then, and nothing has changed. Never replaces a file, not even one
// that appears while this runs.
Result<bool> rename_unless_taken(std::filesystem::path const& from, std::filesystem::path const& to);

}  // namespace quorble::platform
