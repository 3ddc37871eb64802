#pragma once
// SHA-256 through OpenSSL's EVP interface, and the comparison the downloader
// applies to a digest the client sent.

#include <openssl/evp.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quorble::download {

class Sha256 {
 public:
  static Result<Sha256> create();

  Result<Unit> update(std::span<unsigned char const> bytes);
  // Lowercase hex; the object is spent afterwards.
  Result<std::string> hex_digest();

 private:
  struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  };
  explicit Sha256(std::unique_ptr<EVP_MD_CTX, CtxFree> ctx) : ctx_(std::move(ctx)) {}
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
};

// The client's digest may carry surrounding white space and any letter case;
// an empty one never matches.
bool digest_matches(std::string_view expected, std::string_view computed_hex);

}  // namespace quorble::download
