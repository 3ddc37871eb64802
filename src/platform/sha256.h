#pragma once
// SHA-256 from the platform's own cryptography (OpenSSL on Linux, BCrypt on
// Windows).

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "lib/result.h"

namespace quorble::platform {

inline constexpr std::size_t Sha256Bytes = 32;
using Sha256Digest = std::array<unsigned char, Sha256Bytes>;

class Sha256 {
 public:
  static Result<Sha256> create();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  Result<Unit> update(std::span<unsigned char const> bytes);
  // The object is spent afterwards.
  Result<Sha256Digest> finish();

 private:
  struct Impl;
  explicit Sha256(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorble::platform
