/*
 * A thread waits on wake_ until a whole piece is announced or finishing or stopping is asked for.
 * It then reads the file from where it left off up to the announced count and feeds the digest.
 * advance() raises the count, finish() marks the end and joins, and the destructor stops and joins
 * without a digest. The outcome is written under the mutex, as a failure or the hex digest.
 */
#include "download/trailing_hasher.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "download/digest_text.h"
#include "platform/file.h"

namespace quorble::download {

namespace {

// Large enough that a read costs little per byte, small enough to stay just
// behind the writer.
constexpr std::uint64_t HashPieceBytes = 1024 * 1024;

}  // namespace

TrailingHasher::TrailingHasher(std::filesystem::path const& path, std::uint64_t available) : available_(available) {
  try {
    thread_ = std::thread([this, path] { run(path); });
  } catch (std::system_error const& e) {
    // If the thread cannot start, the outcome is set here, and finish() returns it without
    // joining.
    outcome_ = Error{std::string("hash task failed: ") + e.what()};
  }
}

TrailingHasher::~TrailingHasher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void TrailingHasher::advance(std::uint64_t available) {
  {
    std::lock_guard lock(mutex_);
    available_ = available;
  }
  wake_.notify_one();
}

Result<std::string> TrailingHasher::finish() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  // An empty outcome means the thread returned without setting a digest or a failure.
  return outcome_.value_or(Error{"hash task failed: no digest"});
}

void TrailingHasher::fail_with(std::string message) {
  std::lock_guard lock(mutex_);
  outcome_ = Error{std::move(message)};
}

void TrailingHasher::run(std::filesystem::path path) {
  auto file = platform::File::open_read(path);
  if (!file) return fail_with("open for hash: " + file.error().message);
  auto sha = platform::Sha256::create();
  if (!sha) return fail_with("hash task failed: " + sha.error().message);
  std::vector<unsigned char> buffer(HashPieceBytes);
  std::uint64_t hashed = 0;
  for (;;) {
    std::uint64_t target = 0;
    bool last = false;
    {
      std::unique_lock lock(mutex_);
      // The thread wakes early only for a whole piece. With 1 MiB pieces, 300 KiB announced past
      // the hashed count keeps it waiting until more arrives or finish() is called.
      wake_.wait(lock, [&] { return stopping_ || finished_ || available_ - hashed >= HashPieceBytes; });
      if (stopping_) return;
      target = available_;
      last = finished_;
    }
    while (hashed < target) {
      // stopping_ is atomic, so a long catch-up can be cut short between pieces without taking the
      // lock.
      if (stopping_) return;
      auto const want = static_cast<std::size_t>(std::min(HashPieceBytes, target - hashed));
      auto const got = file.value().read_at(hashed, {buffer.data(), want});
      if (!got) return fail_with("read for hash: " + got.error().message);
      if (got.value() == 0) return fail_with("read for hash: the file ended before its last written byte");
      if (auto r = sha.value().update({buffer.data(), got.value()}); !r) {
        return fail_with("hash task failed: " + r.error().message);
      }
      hashed += got.value();
    }
    if (last) {
      auto digest = sha.value().finish();
      std::lock_guard lock(mutex_);
      outcome_ = digest ? Result<std::string>(hex(digest.value()))
                        : Result<std::string>(Error{"hash task failed: " + digest.error().message});
      return;
    }
  }
}

}  // namespace quorble::download
