#pragma once
// What checking an update's signature needs from the platform's
// cryptography: Ed25519 verification and the BLAKE2b-512 digest of a file.
// OpenSSL on Linux; the Windows build has no self-update yet.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

#include "lib/result.h"

namespace quorble::platform {

inline constexpr std::size_t Ed25519KeyBytes = 32;
inline constexpr std::size_t Ed25519SignatureBytes = 64;
inline constexpr std::size_t Blake2b512Bytes = 64;

// Whether `signature` is `key`'s signature of `message`; an error only when
// the check itself could not be made.
Result<bool> ed25519_verify(std::span<std::uint8_t const, Ed25519KeyBytes> key,
                            std::span<std::uint8_t const, Ed25519SignatureBytes> signature,
                            std::span<unsigned char const> message);

// Read in pieces, never whole. Errors: "cannot read <path>" and the like.
Result<std::array<unsigned char, Blake2b512Bytes>> blake2b512_of_file(std::filesystem::path const& path);

}  // namespace quorble::platform
