/*
 * Computes SHA-256 incrementally through OpenSSL's EVP interface. create makes and initialises a
 * context, update feeds bytes in any number of calls, and finish writes the digest. Each failure
 * carries the reason OpenSSL queued, when there is one.
 */
#include <openssl/err.h>
#include <openssl/evp.h>

#include <string>

#include "platform/sha256.h"

namespace quorble::platform {

namespace {

std::string openssl_error(char const* what) {
  // Takes the earliest error from this thread's OpenSSL queue; 0 means none, leaving only the
  // label.
  unsigned long const code = ERR_get_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

struct CtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

// Keeps OpenSSL's context type out of the header; the unique_ptr frees it with the class.
struct Sha256::Impl {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx;
};

Sha256::Sha256(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

Result<Sha256> Sha256::create() {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) return fail(openssl_error("EVP_MD_CTX_new"));
  if (EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return fail(openssl_error("EVP_DigestInit_ex"));
  return Sha256(std::make_unique<Impl>(Impl{std::move(ctx)}));
}

Result<Unit> Sha256::update(std::span<unsigned char const> bytes) {
  if (EVP_DigestUpdate(impl_->ctx.get(), bytes.data(), bytes.size()) != 1) {
    return fail(openssl_error("EVP_DigestUpdate"));
  }
  return Unit{};
}

Result<Sha256Digest> Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  // The length check confirms the digest filled the whole array.
  if (EVP_DigestFinal_ex(impl_->ctx.get(), digest.data(), &length) != 1 || length != digest.size()) {
    return fail(openssl_error("EVP_DigestFinal_ex"));
  }
  return digest;
}

}  // namespace quorble::platform
