#pragma once
// minisign public keys and signatures, and the check of a file against them.
//
// A public key file is an "untrusted comment:" line and the Base64 of
// "Ed" + key id (8 bytes) + Ed25519 public key (32 bytes).
// A signature file has four lines:
//   untrusted comment: <anything>
//   Base64 of algorithm (2 bytes) + key id (8 bytes) + Ed25519 signature (64 bytes)
//   trusted comment: <text>
//   Base64 of the Ed25519 signature (64 bytes) of signature || text
// The algorithm "ED" signs the BLAKE2b-512 digest of the file (the default
// of current minisign); "Ed" signs the file itself (legacy).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quorble::update {

inline constexpr std::size_t KeyIdBytes = 8;
inline constexpr std::size_t PublicKeyBytes = 32;
inline constexpr std::size_t SignatureBytes = 64;

using KeyId = std::array<std::uint8_t, KeyIdBytes>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, PublicKeyBytes> key{};
};

struct Signature {
  bool prehashed = true;
  KeyId key_id{};
  std::array<std::uint8_t, SignatureBytes> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, SignatureBytes> global_signature{};
};

// minisign shows a key id as the hex of its bytes read as a little-endian
// number, without leading zeros.
std::string key_id_text(KeyId const& id);

// The text of a public key file.
Result<PublicKey> read_public_key(std::string_view key_file);
// The program's setting form: Base64 of a whole public key file.
Result<PublicKey> decode_public_key_setting(std::string_view base64_key_file);

// The text of a signature file. Errors describe what is malformed.
Result<Signature> read_signature(std::string_view signature_file);

// Whether `signature` claims to be made with `key`: "key id mismatch (...)"
// when it does not. Known before the signed file is at hand.
Result<Unit> check_key_id(PublicKey const& key, Signature const& signature);

// Checks that the trusted comment is the one `key` signed along with this
// very signature: "trusted comment signature does not match" otherwise.
// Known before the signed file is at hand, so the comment can be read (and
// acted on) before anything is downloaded.
Result<Unit> verify_trusted_comment(PublicKey const& key, Signature const& signature);

// Checks `file` against `signature` made by `key`, and the trusted comment.
// Errors are one of "key id mismatch (...)", "signature does not match the
// package", "trusted comment signature does not match", or a read failure.
Result<Unit> verify_file(PublicKey const& key, Signature const& signature, std::filesystem::path const& file);

}  // namespace quorble::update
