/*
 * Checks read_manifest. It takes the JSON text of an update manifest and the current platform
 * name, and yields the version, notes, publication date, and that platform's url and signature.
 * Otherwise it returns an error naming the problem found.
 */
#include <gtest/gtest.h>

#include <string>

#include "update/manifest.h"

namespace quorble::update {
namespace {

constexpr char const* Platform = "linux-x86_64";

TEST(UpdateManifest, ReadsThePlatformsEntryAndIgnoresWhatItDoesNotKnow) {
  auto const text = R"({
    "version": "1.4.0",
    "notes": "Faster start-up.\nFewer crashes.",
    "pub_date": "2025-03-01T12:00:00Z",
    "channel": "prod",
    "platforms": {
      "windows-x86_64": {"url": 7},
      "linux-x86_64": {"url": "https://updates.example/q-1.4.0", "signature": "c2ln", "size": 1234}
    }
  })";
  // Unknown keys such as channel and size are ignored. Another platform's entry is not checked
  // either: its url is a number here, yet the read succeeds.
  auto update = read_manifest(text, Platform);
  ASSERT_TRUE(update) << update.error().message;
  EXPECT_EQ(update.value().version, "1.4.0");
  EXPECT_EQ(update.value().notes, "Faster start-up.\nFewer crashes.");
  EXPECT_EQ(update.value().pub_date, "2025-03-01T12:00:00Z");
  EXPECT_EQ(update.value().url, "https://updates.example/q-1.4.0");
  EXPECT_EQ(update.value().signature, "c2ln");

  // notes and pub_date are optional and default to empty. A leading v on the version is accepted
  // and kept as written.
  auto bare = read_manifest(R"({"version":"v2.0.0","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})",
                            Platform);
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_EQ(bare.value().version, "v2.0.0");
  EXPECT_EQ(bare.value().notes, "");
  EXPECT_EQ(bare.value().pub_date, "");
}

TEST(UpdateManifest, NamesWhatIsWrongWithAMalformedManifest) {
  struct Case {
    char const* text;
    char const* error;
  };
  // The version is checked before the platform entry: a bad version with empty platforms reports
  // the version. A null signature counts as missing rather than as a wrong type. An empty url is
  // refused.
  Case const cases[] = {
      {"<html>502 Bad Gateway</html>", "not JSON"},
      {R"({"version": "1.4.0",)", "not JSON"},
      {R"(["1.4.0"])", "not a JSON object"},
      {R"({"platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})", "missing version"},
      {R"({"version":140,"platforms":{}})", "version is not a string"},
      {R"({"version":"1.4","platforms":{}})", "version \"1.4\" is not a semantic version"},
      {R"({"version":"1.4.0","notes":["a"],"platforms":{}})", "notes is not a string"},
      {R"({"version":"1.4.0","pub_date":20250301,"platforms":{}})", "pub_date is not a string"},
      {R"({"version":"1.4.0"})", "missing platforms"},
      {R"({"version":"1.4.0","platforms":[]})", "platforms is not an object"},
      {R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "no entry for platform linux-x86_64"},
      {R"({"version":"1.4.0","platforms":{"linux-x86_64":"https://x/q"}})",
       "the entry for platform linux-x86_64 is not an object"},
      {R"({"version":"1.4.0","platforms":{"linux-x86_64":{"signature":"s"}}})", "missing url of platform linux-x86_64"},
      {R"({"version":"1.4.0","platforms":{"linux-x86_64":{"url":"","signature":"s"}}})",
       "url of platform linux-x86_64 is empty"},
      {R"({"version":"1.4.0","platforms":{"linux-x86_64":{"url":"u"}}})", "missing signature of platform linux-x86_64"},
      {R"({"version":"1.4.0","platforms":{"linux-x86_64":{"url":"u","signature":null}}})",
       "missing signature of platform linux-x86_64"},
  };
  for (auto const& c : cases) {
    auto update = read_manifest(c.text, Platform);
    ASSERT_FALSE(update) << c.text;
    // Each message is compared whole, including the common prefix.
    EXPECT_EQ(update.error().message, std::string("invalid update manifest: ") + c.error) << c.text;
  }
}

}  // namespace
}  // namespace quorble::update
