/*
 * Computes SHA-256 digests through the Windows CNG API. create opens an algorithm provider and a
 * hash object and places both in Impl, which the Sha256 owns. update feeds bytes in, and finish
 * writes the digest. Every failure carries the NTSTATUS value as hex text.
 */
#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <limits>
#include <string>

#include "platform/sha256.h"

namespace quorble::platform {

namespace {

std::string status_text(char const* what, NTSTATUS status) {
  char code[16];
  // Eight hex digits with leading zeros: status 1 is written as 0x00000001.
  std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
  return std::string(what) + " failed: " + code;
}

struct AlgorithmCloser {
  void operator()(void* alg) const { ::BCryptCloseAlgorithmProvider(alg, 0); }
};
struct HashDestroyer {
  void operator()(void* hash) const { ::BCryptDestroyHash(hash); }
};

}  // namespace

struct Sha256::Impl {
  std::unique_ptr<void, AlgorithmCloser> algorithm;
  // Members are destroyed in reverse order of declaration, so the hash goes before the algorithm
  // provider it came from.
  std::unique_ptr<void, HashDestroyer> hash;  // destroyed before its provider
};

Sha256::Sha256(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

Result<Sha256> Sha256::create() {
  auto impl = std::make_unique<Impl>();
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  // Any nonzero NTSTATUS counts as failure. Nothing is owned yet at this point, so nothing needs
  // closing.
  if (NTSTATUS const s = ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0); s != 0) {
    return fail(status_text("BCryptOpenAlgorithmProvider", s));
  }
  impl->algorithm.reset(algorithm);
  // If hash creation fails below, impl->algorithm already owns the provider and closes it when
  // impl is destroyed on return.
  BCRYPT_HASH_HANDLE hash = nullptr;
  // The hash object's memory is left to the provider.
  if (NTSTATUS const s = ::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0); s != 0) {
    return fail(status_text("BCryptCreateHash", s));
  }
  impl->hash.reset(hash);
  return Sha256(std::move(impl));
}

Result<Unit> Sha256::update(std::span<unsigned char const> bytes) {
  // BCryptHashData takes a ULONG length, so a larger span is hashed in pieces of at most this
  // size.
  constexpr std::size_t LargestPiece = std::numeric_limits<ULONG>::max();
  while (!bytes.empty()) {
    auto const piece = bytes.first(std::min(bytes.size(), LargestPiece));
    // The call takes a non-const pointer, but it only reads the bytes.
    if (NTSTATUS const s = ::BCryptHashData(impl_->hash.get(), const_cast<PUCHAR>(piece.data()),
                                            static_cast<ULONG>(piece.size()), 0);
        s != 0) {
      return fail(status_text("BCryptHashData", s));
    }
    bytes = bytes.subspan(piece.size());
  }
  return Unit{};
}

// Finishing closes out the CNG hash object; nothing here resets it for further updates.
Result<Sha256Digest> Sha256::finish() {
  Sha256Digest digest{};
  if (NTSTATUS const s = ::BCryptFinishHash(impl_->hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0);
      s != 0) {
    return fail(status_text("BCryptFinishHash", s));
  }
  return digest;
}

}  // namespace quorble::platform
