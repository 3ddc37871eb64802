/*
 * Checks minisign signature and key handling against files made by the real minisign program. Once
 * per suite it creates two key pairs, a package and a copy altered by one bit, and three
 * signatures; each test then reads them back. Bad signatures are made by editing those files line
 * by line, rewriting the decoded bytes of one Base64 line where needed. A last test pins the
 * Base64 decoder to one spelling per byte string.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app_config.h"
#include "update/base64.h"
#include "update/minisign.h"
#include "support/test_files.h"

namespace quorble::update {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;

// Large enough that the digest is fed in several reads.
constexpr std::size_t PackageBytes = 200 * 1024;

std::string encode(std::string const& bytes) {
  // EVP_EncodeBlock writes 4 characters per started group of 3 bytes plus a terminating NUL, so 5
  // bytes need 8 + 1. The resize then drops the NUL using the returned count.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int const n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string decode(std::string const& text) {
  auto bytes = decode_base64(text);
  // A failed decode marks the test failed and yields an empty string, so the caller can go on.
  EXPECT_TRUE(bytes) << text;
  return bytes ? std::string(bytes.value().begin(), bytes.value().end()) : std::string();
}

std::vector<std::string> lines_of(std::string const& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on newlines without a trailing empty entry. Text a, newline, b, newline and text a,
  // newline, b both give a and b; empty text gives no lines.
  while (start < text.size()) {
    auto const end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string join(std::vector<std::string> const& lines) {
  std::string out;
  // Every line gets a newline, so join(lines_of(x)) gives back x whenever x ends with one.
  for (auto const& line : lines) out += line + "\n";
  return out;
}

// Rewrites the decoded bytes of one Base64 line of a signature file.
std::string with_line_bytes(std::string const& signature_file, std::size_t line,
                            std::function<void(std::string&)> const& change) {
  auto lines = lines_of(signature_file);
  std::string bytes = decode(lines[line]);
  change(bytes);
  lines[line] = encode(bytes);
  return join(lines);
}

class UpdateMinisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string const minisign = QUORBLE_MINISIGN;
    // A path ending in NOTFOUND marks minisign as absent. Failures are stored rather than
    // asserted, because SetUp asserts on the stored message and so fails every test with the
    // reason.
    if (minisign.ends_with("NOTFOUND")) {
      setup_error_ = "minisign not found: install the Debian package minisign";
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "quorble-minisign-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      setup_error_ = "cannot create a temporary directory";
      return;
    }
    dir_ = pattern;
    std::string package = "#!/bin/sh\necho quorble-desktop 1.4.0\nexit 0\n";
    // A fixed seed gives the same pseudo-random package on every run; each step keeps the top byte
    // of the 32-bit state.
    std::uint32_t seed = 7;
    while (package.size() < PackageBytes) {
      seed = seed * 1664525u + 1013904223u;
      package.push_back(static_cast<char>(seed >> 24));
    }
    spit(dir_ / "package", package);
    package.back() ^= 1;
    spit(dir_ / "tampered", package);

    auto const run = [&](std::string const& args) {
      // Output is discarded and standard input is empty, so nothing is read from the terminal.
      // Only the first failing command is recorded.
      std::string const command = "'" + minisign + "' " + args + " >/dev/null 2>&1 </dev/null";
      if (std::system(command.c_str()) != 0 && setup_error_.empty()) setup_error_ = "failed: " + command;
    };
    std::string const d = "'" + dir_.string() + "/";
    run("-G -W -p " + d + "a.pub' -s " + d + "a.key'");
    run("-G -W -p " + d + "b.pub' -s " + d + "b.key'");
    // Three signatures of the same package: by key a with a trusted comment, by key a in the
    // legacy form, and by key b.
    run("-S -s " + d + "a.key' -m " + d + "package' -x " + d + "a.minisig' -t 'quorble-desktop 1.4.0'");
    run("-S -l -s " + d + "a.key' -m " + d + "package' -x " + d + "a-legacy.minisig'");
    run("-S -s " + d + "b.key' -m " + d + "package' -x " + d + "b.minisig'");
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  void SetUp() override { ASSERT_TRUE(setup_error_.empty()) << setup_error_; }

  static PublicKey key_a() {
    auto key = read_public_key(slurp(dir_ / "a.pub"));
    EXPECT_TRUE(key) << key.error().message;
    return key ? key.value() : PublicKey{};
  }

  // "" when the file verifies, the error text otherwise.
  static std::string check(std::string const& signature_file, fs::path const& file) {
    auto signature = read_signature(signature_file);
    // The malformed prefix separates parse failures from verification failures in the cases below.
    if (!signature) return "malformed: " + signature.error().message;
    auto verified = verify_file(key_a(), signature.value(), file);
    return verified ? std::string() : verified.error().message;
  }

  static inline fs::path dir_;
  static inline std::string setup_error_;
};

TEST_F(UpdateMinisign, VerifiesOnlyAnIntactPackageAndCommentSignedWithTheKey) {
  std::string const a = slurp(dir_ / "a.minisig");
  std::string const legacy = slurp(dir_ / "a-legacy.minisig");
  std::string const b = slurp(dir_ / "b.minisig");
  // The decoded signature line starts with two algorithm bytes, then the key id. The id is copied
  // here so it can be forged into b's signature.
  auto const key_id_of_a = decode(lines_of(a)[1]).substr(2, KeyIdBytes);
  fs::path const package = dir_ / "package";
  fs::path const tampered = dir_ / "tampered";

  auto crlf = a;
  // Each newline gets a carriage return before it; the step of 2 skips the inserted character and
  // the newline itself.
  for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  auto bad_base64 = lines_of(a);
  bad_base64[1][10] = '*';
  auto no_trusted_comment = lines_of(a);
  no_trusted_comment.resize(2);
  auto changed_comment = lines_of(a);
  changed_comment[2] = "trusted comment: quorble-desktop 9.9.9";
  // The legacy signature's comment line and its signature are a valid pair, but made for another
  // signature, so here they must not verify.
  auto moved_comment = lines_of(a);
  moved_comment[2] = lines_of(legacy)[2];
  moved_comment[3] = lines_of(legacy)[3];

  struct Case {
    char const* name;
    std::string signature;
    fs::path file;
    std::string error;  // empty: verifies
  };
  // With b's signature claiming a's key id, the id check passes and the failure must come from the
  // signature itself. Likewise, a legacy signature relabelled as prehashed through its second
  // algorithm byte must not pass.
  Case const cases[] = {
      {"prehashed", a, package, ""},
      {"legacy", legacy, package, ""},
      {"line ends CRLF", crlf, package, ""},
      {"prehashed, tampered package", a, tampered, "signature does not match the package"},
      {"legacy, tampered package", legacy, tampered, "signature does not match the package"},
      {"another key", b, package, "key id mismatch"},
      {"another key claiming our key id",
       with_line_bytes(b, 1, [&](std::string& bytes) { bytes.replace(2, KeyIdBytes, key_id_of_a); }), package,
       "signature does not match the package"},
      {"legacy signature presented as prehashed",
       with_line_bytes(legacy, 1, [](std::string& bytes) { bytes[1] = 'D'; }), package,
       "signature does not match the package"},
      {"signature line not Base64", join(bad_base64), package, "malformed: signature line: "},
      {"signature line one byte short", with_line_bytes(a, 1, [](std::string& bytes) { bytes.pop_back(); }), package,
       "malformed: signature line holds 73 bytes instead of 74"},
      {"unknown algorithm", with_line_bytes(a, 1, [](std::string& bytes) { bytes.replace(0, 2, "Xy"); }), package,
       "malformed: unknown signature algorithm"},
      {"no trusted comment", join(no_trusted_comment), package, "malformed: expected 4 lines, found 2"},
      {"comment signature one byte short", with_line_bytes(a, 3, [](std::string& bytes) { bytes.pop_back(); }),
       package, "malformed: trusted comment signature holds 63 bytes instead of 64"},
      {"trusted comment changed", join(changed_comment), package, "trusted comment signature does not match"},
      {"trusted comment from another signature", join(moved_comment), package,
       "trusted comment signature does not match"},
  };
  for (auto const& c : cases) {
    std::string const got = check(c.signature, c.file);
    if (c.error.empty()) {
      EXPECT_EQ(got, "") << c.name;
    } else {
      // Errors are compared by prefix, since messages such as the Base64 decoder's carry detail
      // after it.
      EXPECT_TRUE(got.starts_with(c.error)) << c.name << ": " << got;
    }
  }
}

TEST_F(UpdateMinisign, ReadsKeysAsMinisignWritesThem) {
  std::string const file = slurp(dir_ / "a.pub");
  auto key = read_public_key(file);
  ASSERT_TRUE(key) << key.error().message;
  // The comment line is minisign's own rendering of the key id.
  EXPECT_EQ(lines_of(file)[0], "untrusted comment: minisign public key " + key_id_text(key.value().key_id));
  EXPECT_EQ(key_id_text({0xB1, 0x4B, 0x6B, 0xB0, 0x65, 0x13, 0x99, 0x02}), "2991365B06B4BB1");

  // A setting is the Base64 of the whole public key file, comment line included.
  auto setting = decode_public_key_setting(encode(file));
  ASSERT_TRUE(setting) << setting.error().message;
  EXPECT_EQ(setting.value().key_id, key.value().key_id);
  EXPECT_EQ(setting.value().key, key.value().key);

  // The key built into the application must also decode, so a bad build setting fails here.
  auto compiled = decode_public_key_setting(config::UpdatePublicKey);
  EXPECT_TRUE(compiled) << "the build's QUORBLE_UPDATE_PUBKEY: " << compiled.error().message;
}

TEST_F(UpdateMinisign, RefusesMalformedKeySettings) {
  std::string const comment = "untrusted comment: minisign public key\n";
  std::string const key_line = lines_of(slurp(dir_ / "a.pub"))[1];
  std::string blob = decode(key_line);
  struct Case {
    std::string setting;
    char const* error;
  };
  // In order: not Base64 at all, a comment with no key line, a key one byte short, a wrong
  // two-byte algorithm, and a key line where the comment should be.
  Case const cases[] = {
      {"not Base64!", "malformed public key setting: "},
      {encode(comment), "malformed public key: expected a comment line and a key line"},
      {encode(comment + encode(blob.substr(1)) + "\n"), "malformed public key: wrong length"},
      {encode(comment + encode("Xy" + blob.substr(2)) + "\n"), "malformed public key: not an Ed25519 key"},
      {encode(comment + key_line + "\n" + key_line + "\n"), "malformed public key: expected a comment line"},
  };
  for (auto const& c : cases) {
    auto key = decode_public_key_setting(c.setting);
    ASSERT_FALSE(key) << c.error;
    EXPECT_TRUE(key.error().message.starts_with(c.error)) << key.error().message;
  }
}

TEST(UpdateBase64, DecodesExactlyOneSpellingOfEachByteString) {
  struct Case {
    char const* text;
    char const* bytes;  // null: refused
  };
  // Only canonical Base64 passes. Padding is required and must be exact. QR== and QUJ= differ from
  // QQ== and QUI= only in bits the padding discards, so they are refused. Padding in the middle,
  // spaces, a trailing newline and the - and _ characters are refused too.
  Case const cases[] = {
      {"", ""},          {"QQ==", "A"},    {"QUI=", "AB"},  {"QUJD", "ABC"},  {"QQ=", nullptr},
      {"QQ", nullptr},   {"Q===", nullptr}, {"QR==", nullptr}, {"QUJ=", nullptr}, {"QQ==QUJD", nullptr},
      {"QU JD", nullptr}, {"QUJD\n", nullptr}, {"QU-_", nullptr},
  };
  for (auto const& c : cases) {
    auto decoded = decode_base64(c.text);
    if (c.bytes == nullptr) {
      EXPECT_FALSE(decoded) << '"' << c.text << '"';
    } else {
      ASSERT_TRUE(decoded) << '"' << c.text << '"';
      EXPECT_EQ(std::string(decoded.value().begin(), decoded.value().end()), c.bytes);
    }
  }
}

}  // namespace
}  // namespace quorble::update
