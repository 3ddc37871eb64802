/*
 * Parses minisign public keys and signatures into fixed-size arrays and checks a file against them
 * with the platform's Ed25519 and BLAKE2b-512 routines. read_public_key, directly or through the
 * Base64 setting, yields a PublicKey and read_signature a Signature. verify_file then compares key
 * ids, builds the signed message (the file's digest for "ED", the whole file for "Ed"), checks the
 * signature and finally the trusted comment. verify_trusted_comment can also run on its own before
 * the file exists. Nothing is shared between calls.
 */
#include "update/minisign.h"

#include <algorithm>
#include <iterator>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/signature.h"
#include "update/base64.h"

namespace quorble::update {

namespace {

constexpr std::string_view UntrustedPrefix = "untrusted comment:";
// The trailing space belongs to the prefix: "trusted comment:x" is refused, and the stored comment
// starts after the space.
constexpr std::string_view TrustedPrefix = "trusted comment: ";
constexpr std::string_view AlgorithmLegacy = "Ed";
constexpr std::string_view AlgorithmPrehashed = "ED";
constexpr std::size_t AlgorithmBytes = 2;
// 42 bytes (2 + 8 + 32) for a key blob and 74 bytes (2 + 8 + 64) for a signature blob.
constexpr std::size_t KeyBlobBytes = AlgorithmBytes + KeyIdBytes + PublicKeyBytes;
constexpr std::size_t SignatureBlobBytes = AlgorithmBytes + KeyIdBytes + SignatureBytes;

// Lines without their line ends; blank lines at the end are dropped, as an
// editor or a JSON tool may add or remove a final newline.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into text, which must outlive them. For example, "a\r\nb\n\n" gives the lines
  // a and b; a blank line between others is kept, and empty input gives no lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto const end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::vector<std::uint8_t> const& from, std::size_t offset) {
  // The caller must ensure that from holds offset + N bytes; each call site checks the exact blob
  // length first.
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
}

Result<bool> ed25519_verify(PublicKey const& key, std::array<std::uint8_t, SignatureBytes> const& signature,
                            unsigned char const* message, std::size_t length) {
  // An error means the check itself could not be made; a false value means the signature does not
  // match, and callers report the two differently.
  return platform::ed25519_verify(key.key, signature, {message, length});
}

Result<std::vector<unsigned char>> read_whole_file(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path.string());
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal; bad() marks a read error partway through.
  if (in.bad()) return fail("cannot read " + path.string());
  return bytes;
}

Result<std::vector<unsigned char>> blake2b512_digest(std::filesystem::path const& path) {
  auto digest = platform::blake2b512_of_file(path);
  if (!digest) return digest.error();
  // Copied into a vector so that the digest and the whole file share one message type in
  // verify_file.
  return std::vector<unsigned char>(digest.value().begin(), digest.value().end());
}

}  // namespace

std::string key_id_text(KeyId const& id) {
  std::uint64_t value = 0;
  // Reading the bytes from last to first makes a little-endian number: bytes 34 12 00 00 00 00 00
  // 00 give 0x1234, printed as "1234".
  for (auto it = id.rbegin(); it != id.rend(); ++it) value = (value << 8) | *it;
  // Upper-case hex without leading zeros, as minisign prints it.
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), Hex[value & 0xf]);
    value >>= 4;
  } while (value != 0);
  return out;
}

Result<PublicKey> read_public_key(std::string_view key_file) {
  auto const lines = lines_of(key_file);
  // The comment line is optional here: a bare key line is what "minisign -P" takes.
  std::size_t const key_line = !lines.empty() && lines[0].starts_with(UntrustedPrefix) ? 1 : 0;
  if (lines.size() != key_line + 1) return fail("malformed public key: expected a comment line and a key line");
  auto blob = decode_base64(lines[key_line]);
  if (!blob) return fail("malformed public key: " + blob.error().message);
  auto const& bytes = blob.value();
  if (bytes.size() != KeyBlobBytes) return fail("malformed public key: wrong length");
  // Keys carry only "Ed"; the prehashed "ED" marks signatures, not keys.
  if (std::string_view(reinterpret_cast<char const*>(bytes.data()), AlgorithmBytes) != AlgorithmLegacy) {
    return fail("malformed public key: not an Ed25519 key");
  }
  PublicKey key;
  // The key id comes from bytes 2 to 9 and the key from bytes 10 to 41.
  copy_into(key.key_id, bytes, AlgorithmBytes);
  copy_into(key.key, bytes, AlgorithmBytes + KeyIdBytes);
  return key;
}

Result<PublicKey> decode_public_key_setting(std::string_view base64_key_file) {
  auto file = decode_base64(base64_key_file);
  if (!file) return fail("malformed public key setting: " + file.error().message);
  // There are two Base64 layers: this one yields the key file's text, and read_public_key decodes
  // its key line.
  return read_public_key(std::string_view(reinterpret_cast<char const*>(file.value().data()), file.value().size()));
}

Result<Signature> read_signature(std::string_view signature_file) {
  auto const lines = lines_of(signature_file);
  // Trailing blank lines are already dropped, so a final newline is allowed, but a blank line
  // inside the file is counted.
  if (lines.size() != 4) return fail("expected 4 lines, found " + std::to_string(lines.size()));
  if (!lines[0].starts_with(UntrustedPrefix)) return fail("the first line is not an untrusted comment");
  if (!lines[2].starts_with(TrustedPrefix)) return fail("the third line is not a trusted comment");

  auto blob = decode_base64(lines[1]);
  if (!blob) return fail("signature line: " + blob.error().message);
  auto const& bytes = blob.value();
  if (bytes.size() != SignatureBlobBytes) {
    return fail("signature line holds " + std::to_string(bytes.size()) + " bytes instead of " +
                std::to_string(SignatureBlobBytes));
  }
  std::string_view const algorithm(reinterpret_cast<char const*>(bytes.data()), AlgorithmBytes);
  Signature sig;
  // The algorithm bytes decide which message verify_file builds.
  if (algorithm == AlgorithmPrehashed) {
    sig.prehashed = true;
  } else if (algorithm == AlgorithmLegacy) {
    sig.prehashed = false;
  } else {
    return fail("unknown signature algorithm");
  }
  copy_into(sig.key_id, bytes, AlgorithmBytes);
  copy_into(sig.signature, bytes, AlgorithmBytes + KeyIdBytes);
  // The rest of the line is kept as it is, trailing spaces included; any carriage return was
  // already stripped by lines_of.
  sig.trusted_comment = std::string(lines[2].substr(TrustedPrefix.size()));

  auto global = decode_base64(lines[3]);
  if (!global) return fail("trusted comment signature line: " + global.error().message);
  // The global signature line is a bare signature, without an algorithm or a key id.
  if (global.value().size() != SignatureBytes) {
    return fail("trusted comment signature holds " + std::to_string(global.value().size()) + " bytes instead of " +
                std::to_string(SignatureBytes));
  }
  copy_into(sig.global_signature, global.value(), 0);
  return sig;
}

Result<Unit> check_key_id(PublicKey const& key, Signature const& signature) {
  // Only the ids are compared; nothing here checks that either signature is valid.
  if (signature.key_id == key.key_id) return Unit{};
  return fail("key id mismatch (signed with " + key_id_text(signature.key_id) + ", expected " +
              key_id_text(key.key_id) + ")");
}

Result<Unit> verify_file(PublicKey const& key, Signature const& signature, std::filesystem::path const& file) {
  if (auto same = check_key_id(key, signature); !same) return same.error();
  // Prehashed: the 64-byte BLAKE2b-512 digest of the file; legacy: every byte of the file, held in
  // memory.
  auto message = signature.prehashed ? blake2b512_digest(file) : read_whole_file(file);
  if (!message) return message.error();
  auto const& bytes = message.value();
  auto file_ok = ed25519_verify(key, signature.signature, bytes.data(), bytes.size());
  if (!file_ok) return file_ok.error();
  if (!file_ok.value()) return fail("signature does not match the package");
  // Reached only after the file signature matched; the call repeats the key id check.
  return verify_trusted_comment(key, signature);
}

Result<Unit> verify_trusted_comment(PublicKey const& key, Signature const& signature) {
  if (auto same = check_key_id(key, signature); !same) return same.error();
  // The trusted comment is bound to this very signature, so it cannot be
  // moved onto another file's signature either.
  std::vector<unsigned char> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  auto comment_ok = ed25519_verify(key, signature.global_signature, signed_comment.data(), signed_comment.size());
  if (!comment_ok) return comment_ok.error();
  if (!comment_ok.value()) return fail("trusted comment signature does not match");
  return Unit{};
}

}  // namespace quorble::update
