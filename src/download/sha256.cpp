#include "download/sha256.h"

#include <openssl/err.h>

#include <algorithm>
#include <cctype>

namespace quorble::download {

namespace {

std::string openssl_error(char const* what) {
  unsigned long const code = ERR_get_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

std::string_view trim(std::string_view s) {
  constexpr std::string_view Blank = " \t\n\r\f\v";
  auto const first = s.find_first_not_of(Blank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(Blank) - first + 1);
}

}  // namespace

Result<Sha256> Sha256::create() {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) return fail(openssl_error("EVP_MD_CTX_new"));
  if (EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return fail(openssl_error("EVP_DigestInit_ex"));
  return Sha256(std::move(ctx));
}

Result<Unit> Sha256::update(std::span<unsigned char const> bytes) {
  if (EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()) != 1) return fail(openssl_error("EVP_DigestUpdate"));
  return Unit{};
}

Result<std::string> Sha256::hex_digest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx_.get(), digest, &length) != 1) return fail(openssl_error("EVP_DigestFinal_ex"));
  constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(Hex[digest[i] >> 4]);
    out.push_back(Hex[digest[i] & 0xf]);
  }
  return out;
}

bool digest_matches(std::string_view expected, std::string_view computed_hex) {
  auto const wanted = trim(expected);
  return !wanted.empty() && wanted.size() == computed_hex.size() &&
         std::equal(wanted.begin(), wanted.end(), computed_hex.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace quorble::download
