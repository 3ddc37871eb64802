/*
 * Tests the packed asset table, its perfect-hash lookup, AssetServer's resolution of request
 * paths, and the decompress, percent_decode and page_security_policy helpers. Served bytes are
 * compared with the files under the dist fixture directory read from disk. CapturedLog gives each
 * server a debug-level logger with a frozen clock, so its output can be compared exactly with
 * lines built by format_line. Most server tests build a fresh AssetServer over test_assets().
 * Tests that ignore logging pass the global logger.
 */
#include "lib/assets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorble::assets {
// The fixture table packed from tests/core/fixtures/assets.
AssetTable const& test_assets();
}  // namespace quorble::assets

namespace {

namespace fs = std::filesystem;
using quorble::assets::AssetBlob;
using quorble::assets::AssetEntry;
using quorble::assets::AssetServer;
using quorble::assets::AssetTable;
using quorble::assets::test_assets;
using quorble::log::Level;
using quorble::log::TargetLib;

// Each regular file below this root must be served unchanged under "/" plus its relative path.
fs::path const FixtureDist = fs::path(QUORBLE_TEST_FIXTURES) / "assets" / "dist";
// A frozen clock, so records written by the logger and lines built by CapturedLog::lines carry the
// same timestamp.
auto const FixedTime = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

// Binary mode keeps the bytes as stored, with no newline translation, for byte-for-byte
// comparison.
std::vector<std::uint8_t> read_bytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A debug-level logger whose console is a temporary file read back by text().
class CapturedLog {
 public:
  // file_ is declared before logger_, so it is constructed first and config receives an open
  // stream. The logger is destroyed before the file is closed.
  CapturedLog() : file_(std::tmpfile()), logger_(config(file_.get())) {}

  quorble::log::Logger& logger() { return logger_; }

  // Flushes the logger's buffered output, then reads the whole file from its start, so the result
  // holds every record written so far.
  std::string text() {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0;) out.append(buffer, n);
    return out;
  }

  // Builds the exact text expected for the given messages at one level. An empty list gives "",
  // which matches a server that logged nothing.
  static std::string lines(Level level, std::vector<std::string> const& messages) {
    std::string out;
    for (auto const& message : messages) out += quorble::log::format_line(FixedTime, TargetLib, level, message);
    return out;
  }

 private:
  // Closing the stream from tmpfile also removes the temporary file.
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  static quorble::log::Config config(std::FILE* console) {
    quorble::log::Config c;
    // Debug threshold, so the fallback records AssetServer writes at debug level reach the file.
    c.threshold = Level::Debug;
    c.console = console;
    c.clock = [] { return FixedTime; };
    return c;
  }
  std::unique_ptr<std::FILE, FileCloser> file_;
  quorble::log::Logger logger_;
};

TEST(AssetTable, HoldsEveryDistFileAndEveryRouteAddress) {
  std::set<std::string> keys;
  // Besides the dist files, the table holds route addresses such as "/(main)/chat/index.html" that
  // exist in no dist file.
  for (AssetEntry const& entry : test_assets().entries) keys.emplace(entry.key);
  std::set<std::string> const expected = {
      "/index.html",
      "/assets/app.js",
      "/assets/empty.txt",
      "/assets/logo.png",
      "/assets/logo-copy.png",
      "/assets/spinner",
      "/(main)/chat/index.html",
      "/chat/index.html",
      "/(main)/(tabs)/index.html",
      "/(main)/index.html",
      "/(tabs)/index.html",
      "/local-chat/[modelId].html",
  };
  EXPECT_EQ(keys, expected);
  // The set collapses repeated keys, so only this count detects a key stored twice.
  EXPECT_EQ(test_assets().entries.size(), expected.size()) << "a key is stored twice";
}

TEST(AssetTable, IdenticalContentsAreStoredOnce) {
  AssetServer const server(test_assets(), quorble::log::global());
  // A missing key records a failure and yields ~0u, so the equality checks that follow fail
  // without dereferencing an empty optional.
  auto const blob_of = [&](std::string_view key) {
    auto entry = server.find(key);
    EXPECT_TRUE(entry.has_value()) << key;
    return entry ? entry->blob : ~0u;
  };
  EXPECT_EQ(blob_of("/assets/logo.png"), blob_of("/assets/logo-copy.png"));
  std::uint32_t const page = blob_of("/index.html");
  // Every route address must share the page's blob rather than hold a copy.
  for (auto key : {"/(main)/chat/index.html", "/chat/index.html", "/(main)/(tabs)/index.html", "/(main)/index.html",
                   "/(tabs)/index.html", "/local-chat/[modelId].html"}) {
    EXPECT_EQ(blob_of(key), page) << key;
  }
  // The page, the script, the image, the GIF and the empty file.
  EXPECT_EQ(test_assets().blobs.size(), 5u);
}

TEST(AssetTable, PerfectHashFindsEveryKeyAndNothingElse) {
  AssetTable const& table = test_assets();
  for (AssetEntry const& entry : table.entries) {
    AssetEntry const* found = quorble::assets::find_asset_entry(table, entry.key);
    // The lookup must return the address of the table's own entry, not an equal copy.
    ASSERT_EQ(found, &entry) << entry.key;
  }
  // Near misses differ in case, by a trailing slash, or as a prefix or extension of a real key,
  // and each must find nothing.
  for (auto non_key : {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "/chat/index",
                       "/_layout.html", "/assets/app.js.map", "/assets"}) {
    EXPECT_EQ(quorble::assets::find_asset_entry(table, non_key), nullptr) << non_key;
  }
}

// Checks that build_asset_hash can place 20000 keys. Lookup is then tried for every key and for
// 20000 names that were never added.
TEST(AssetTable, PerfectHashPlacesALargeKeySet) {
  constexpr std::size_t count = 20000;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  std::vector<std::string_view> keys(names.begin(), names.end());
  auto layout = quorble::assets::build_asset_hash(keys);
  ASSERT_TRUE(layout.ok()) << layout.error().message;

  std::vector<AssetEntry> entries;
  // Entries are laid out in the order the layout chose, each taking keys[order[i]]. Blob 0 is a
  // placeholder, because only lookup is tested.
  for (std::size_t index : layout.value().order) entries.push_back(AssetEntry{keys[index], 0});
  // The table has no blobs, only entries and the seeds the layout produced.
  AssetTable const table{entries, {}, layout.value().seeds};
  for (std::string_view key : keys) {
    AssetEntry const* found = quorble::assets::find_asset_entry(table, key);
    ASSERT_NE(found, nullptr) << key;
    ASSERT_EQ(found->key, key);
  }
  for (std::size_t i = count; i < 2 * count; ++i) {
    ASSERT_EQ(quorble::assets::find_asset_entry(table, "/assets/chunk-" + std::to_string(i) + ".js"), nullptr);
  }
}

TEST(AssetTable, PerfectHashRefusesDuplicateKeys) {
  auto layout = quorble::assets::build_asset_hash({"/a.js", "/b.js", "/a.js"});
  ASSERT_FALSE(layout.ok());
  // The error names the repeated key. Here "/a.js" is the second occurrence at index 2.
  EXPECT_EQ(layout.error().message, "duplicate asset key /a.js");
}

TEST(AssetServer, ServesEveryDistFileByteForByte) {
  CapturedLog log;
  AssetServer const server(test_assets(), log.logger());
  for (auto const& file : fs::recursive_directory_iterator(FixtureDist)) {
    if (!file.is_regular_file()) continue;
    // generic_string gives '/' separators, so keys match the table's form.
    std::string const key = "/" + file.path().lexically_relative(FixtureDist).generic_string();
    auto asset = server.serve(key);
    ASSERT_TRUE(asset.ok()) << key << ": " << asset.error().message;
    EXPECT_EQ(asset.value().key, key);
    EXPECT_EQ(asset.value().bytes, read_bytes(file.path())) << key;
  }
  // A request for an exact key needs no fallback and so writes no record.
  EXPECT_EQ(log.text(), "");
}

struct ServeCase {
  std::string_view request;
  std::string_view key;
  std::string_view media_type;
  // Empty when the request matches a key directly.
  std::vector<std::string> fallbacks;  // the debug records, in order
};

TEST(AssetServer, ResolvesRequestPaths) {
  // Fallback order, as the records show: the decoded path without its leading slash and one
  // trailing slash, then that path plus ".html", then plus "/index.html", then "index.html". For
  // example, "/settings/profile" tries four names and writes three records. Escapes in either hex
  // case are decoded. "/assets/spinner" has no extension yet is served as image/gif, so the media
  // type does not come from the key's extension alone.
  std::vector<ServeCase> const cases = {
      {"/", "/index.html", "text/html", {}},
      {"", "/index.html", "text/html", {}},
      {"/assets/app.js", "/assets/app.js", "text/javascript", {}},
      {"/assets/app.js/", "/assets/app.js", "text/javascript", {}},
      {"/chat/index", "/chat/index.html", "text/html", {"asset chat/index not found, trying chat/index.html"}},
      {"/chat/",
       "/chat/index.html",
       "text/html",
       {"asset chat not found, trying chat.html", "asset chat.html not found, trying chat/index.html"}},
      {"/(main)/(tabs)", "/(main)/(tabs)/index.html", "text/html",
       {"asset (main)/(tabs) not found, trying (main)/(tabs).html",
        "asset (main)/(tabs).html not found, trying (main)/(tabs)/index.html"}},
      {"/settings/profile",
       "/index.html",
       "text/html",
       {"asset settings/profile not found, trying settings/profile.html",
        "asset settings/profile.html not found, trying settings/profile/index.html",
        "asset settings/profile/index.html not found, trying index.html"}},
      {"/local-chat/%5BmodelId%5D.html", "/local-chat/[modelId].html", "text/html", {}},
      {"/local-chat/%5bmodelId%5d", "/local-chat/[modelId].html", "text/html",
       {"asset local-chat/[modelId] not found, trying local-chat/[modelId].html"}},
      {"/assets/app%2Ejs", "/assets/app.js", "text/javascript", {}},
      // Only one slash is trimmed, and before decoding.
      {"/assets/app.js%2F", "/index.html", "text/html",
       {"asset assets/app.js/ not found, trying assets/app.js/.html",
        "asset assets/app.js/.html not found, trying assets/app.js//index.html",
        "asset assets/app.js//index.html not found, trying index.html"}},
      // Keys are names, not files: no path is resolved or escaped.
      {"/chat/%2E%2E/assets/app.js", "/index.html", "text/html",
       {"asset chat/../assets/app.js not found, trying chat/../assets/app.js.html",
        "asset chat/../assets/app.js.html not found, trying chat/../assets/app.js/index.html",
        "asset chat/../assets/app.js/index.html not found, trying index.html"}},
      {"/assets/logo.png", "/assets/logo.png", "image/png", {}},
      {"/assets/spinner", "/assets/spinner", "image/gif", {}},
      {"/assets/empty.txt", "/assets/empty.txt", "text/plain", {}},
  };
  for (ServeCase const& c : cases) {
    // A fresh log per case, so its text holds only this request's records.
    CapturedLog log;
    AssetServer const server(test_assets(), log.logger());
    auto asset = server.serve(c.request);
    ASSERT_TRUE(asset.ok()) << c.request << ": " << asset.error().message;
    EXPECT_EQ(asset.value().key, c.key) << c.request;
    EXPECT_EQ(asset.value().media_type, c.media_type) << c.request;
    EXPECT_EQ(log.text(), CapturedLog::lines(Level::Debug, c.fallbacks)) << c.request;
  }
}

TEST(AssetServer, RouteAddressesAnswerTheClientPageUnchanged) {
  AssetServer const server(test_assets(), quorble::log::global());
  auto const page = read_bytes(FixtureDist / "index.html");
  // Any request answered through a fallback, including the unknown "/nowhere", gets index.html's
  // bytes.
  for (auto request : {"/chat/index", "/(main)/chat/index.html", "/local-chat/%5BmodelId%5D.html", "/nowhere"}) {
    auto asset = server.serve(request);
    ASSERT_TRUE(asset.ok()) << request;
    EXPECT_EQ(asset.value().bytes, page) << request;
  }
}

TEST(AssetServer, PagesCarryTheSecurityPolicyAndOtherFilesNone) {
  std::string const policy = quorble::assets::page_security_policy("https://quorble.example");
  AssetServer const server(test_assets(), quorble::log::global(), policy);
  // The policy rides on pages reached exactly or by fallback, while scripts, images and text carry
  // none.
  for (auto request : {"/", "/chat/index", "/nowhere"}) {
    auto asset = server.serve(request);
    ASSERT_TRUE(asset.ok()) << request;
    EXPECT_EQ(asset.value().security_policy, policy) << request;
  }
  for (auto request : {"/assets/app.js", "/assets/logo.png", "/assets/empty.txt"}) {
    auto asset = server.serve(request);
    ASSERT_TRUE(asset.ok()) << request;
    EXPECT_EQ(asset.value().security_policy, "") << request;
  }
}

TEST(PageSecurityPolicy, AllowsScriptsFromTheAppAndConnectionsToTheServiceAndLoopbackOnly) {
  // The service origin is allowed both as given and with https mapped to wss or http to ws, port
  // kept. Loopback on any port is always allowed.
  EXPECT_EQ(quorble::assets::page_security_policy("https://quorble.example"),
            "script-src 'self'; connect-src 'self' https://quorble.example wss://quorble.example "
            "http://127.0.0.1:* http://localhost:*; object-src 'none'");
  EXPECT_EQ(quorble::assets::page_security_policy("http://127.0.0.1:8787"),
            "script-src 'self'; connect-src 'self' http://127.0.0.1:8787 ws://127.0.0.1:8787 "
            "http://127.0.0.1:* http://localhost:*; object-src 'none'");
}

TEST(AssetServer, EmptyTableIsAnErrorAndAnErrorRecord) {
  CapturedLog log;
  // A default-constructed table with no entries, blobs or seeds.
  AssetTable const empty{};
  AssetServer const server(empty, log.logger());
  auto asset = server.serve("/");
  ASSERT_FALSE(asset.ok());
  // The final fallback name is what the error reports.
  EXPECT_EQ(asset.error().message, "asset not found: index.html");
  // ends_with lets debug records for earlier tries come first. The error record must be last.
  EXPECT_TRUE(log.text().ends_with(CapturedLog::lines(Level::Error, {"asset not found: index.html"})))
      << log.text();
}

TEST(AssetServer, ServesEveryKey) {
  AssetServer const server(test_assets(), quorble::log::global());
  std::size_t expected = 0;
  // The sum counts each key, so a blob shared by the page and its six route addresses counts seven
  // times.
  for (AssetEntry const& entry : test_assets().entries) expected += test_assets().blobs[entry.blob].size;
  auto total = server.serve_every_key();
  ASSERT_TRUE(total.ok()) << total.error().message;
  EXPECT_EQ(total.value(), expected);
}

TEST(Decompress, RejectsStreamsThatDoNotMatchTheStoredSize) {
  auto entry = AssetServer(test_assets(), quorble::log::global()).find("/assets/app.js");
  ASSERT_TRUE(entry.has_value());
  AssetBlob const good = test_assets().blobs[entry->blob];
  ASSERT_TRUE(quorble::assets::decompress(good).ok());

  // Each variant must fail: the stream cut by one byte, or a declared size one higher or lower
  // than the true output.
  std::vector<AssetBlob> const bad = {
      {good.compressed.first(good.compressed.size() - 1), good.size},
      {good.compressed, good.size + 1},
      {good.compressed, good.size - 1},
  };
  for (AssetBlob const& blob : bad) {
    EXPECT_FALSE(quorble::assets::decompress(blob).ok()) << blob.compressed.size() << " " << blob.size;
  }
}

TEST(PercentDecode, DecodesOnceAndKeepsInvalidEscapes) {
  struct Case {
    std::string_view in;
    std::string out;
  };
  // Each valid escape, in either hex case, is decoded once. "%2541" gives "%41", not "A". Invalid
  // or cut-off escapes stay literal, so in "%%41" the first '%' is kept and the rest gives "A".
  // "%00" gives one NUL byte.
  std::vector<Case> const cases = {
      {"%41%2e%2E", "A.."}, {"%", "%"},         {"%4", "%4"},         {"a%zz", "a%zz"},
      {"%%41", "%A"},       {"%2541", "%41"},   {"%00", std::string(1, '\0')},
  };
  for (Case const& c : cases) EXPECT_EQ(quorble::assets::percent_decode(c.in), c.out) << c.in;
}

}  // namespace
