#pragma once
// The file a download writes into until its bytes are complete and verified.
// Writes go straight to the descriptor, so whatever has been written can be
// read back at once (the digest is computed from the file as it grows).

#include <filesystem>
#include <span>

#include "platform/unique_fd.h"
#include "lib/result.h"

namespace quorble::download {

using platform::errno_text;
using platform::UniqueFd;

class PartFile {
 public:
  // Creates the file, or empties an existing one. Errors are the system's text.
  static Result<PartFile> create(std::filesystem::path const& path);
  // Opens an existing file to add to its end; never creates one.
  static Result<PartFile> append(std::filesystem::path const& path);

  Result<Unit> write_all(std::span<char const> bytes);
  // Closes the file, reporting a write the system had deferred.
  Result<Unit> close();

 private:
  explicit PartFile(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace quorble::download
