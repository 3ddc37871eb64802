/*
 * Verifies an Ed25519 signature over a message held in memory. It also computes the BLAKE2b-512
 * digest of a file read in 64 KiB chunks. Keys and contexts are released by unique_ptr on every
 * return path.
 */
#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

#include "platform/signature.h"

namespace quorble::platform {

namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

}  // namespace

Result<bool> ed25519_verify(std::span<std::uint8_t const, Ed25519KeyBytes> key,
                            std::span<std::uint8_t const, Ed25519SignatureBytes> signature,
                            std::span<unsigned char const> message) {
  // The key bytes are loaded as a raw public key, not an encoded one.
  Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  if (!pkey) return fail("cannot load the Ed25519 public key");
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx) return fail("out of memory");
  // Ed25519 hashes internally, so no digest is named.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return fail("cannot start an Ed25519 verification");
  }
  // Only a result of 1 counts as valid. Any other result, invalid signature or error alike, yields
  // false, not a failure.
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

Result<std::array<unsigned char, Blake2b512Bytes>> blake2b512_of_file(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path.string());
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1) {
    return fail("cannot start a BLAKE2b-512 digest");
  }
  std::vector<char> chunk(ReadChunkBytes);
  // A final short read sets eof but gcount still counts its bytes, so the last partial chunk is
  // hashed. An empty file hashes as empty input.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // bad() separates a read error from simply reaching the end.
    if (in.bad()) return fail("cannot read " + path.string());
    if (EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<std::size_t>(in.gcount())) != 1) {
      return fail("BLAKE2b-512 digest failed");
    }
  }
  std::array<unsigned char, Blake2b512Bytes> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != Blake2b512Bytes) {
    return fail("BLAKE2b-512 digest failed");
  }
  return digest;
}

}  // namespace quorble::platform
