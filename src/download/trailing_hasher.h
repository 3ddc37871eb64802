#pragma once
// Computes the SHA-256 of a part file on a thread of its own while the file is
// still being written, so verifying a download costs little more than
// receiving it. It reads from byte 0, which also covers a prefix kept from an
// earlier, resumed transfer, and never reads past what the writer announced.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "lib/result.h"

namespace quorble::download {

class TrailingHasher {
 public:
  // `available`: bytes already in the file that belong to the download.
  TrailingHasher(std::filesystem::path const& path, std::uint64_t available);
  ~TrailingHasher();  // stops reading and joins, for downloads that end early
  TrailingHasher(TrailingHasher const&) = delete;
  TrailingHasher& operator=(TrailingHasher const&) = delete;

  // The file now holds this many bytes of the download.
  void advance(std::uint64_t available);
  // Every byte is written: waits for the digest (lowercase hex) or the first
  // failure ("open for hash: ...", "read for hash: ...", "hash task failed: ...").
  Result<std::string> finish();

 private:
  void run(std::filesystem::path path);
  void fail_with(std::string message);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t available_;
  bool finished_ = false;
  std::atomic<bool> stopping_ = false;  // read between pieces without the lock
  std::optional<Result<std::string>> outcome_;
  std::thread thread_;
};

}  // namespace quorble::download
