/*
 * Tests the updater end to end against a local HTTP server and real minisign keys: checking a
 * manifest for a newer version, downloading and verifying the signed package, replacing the
 * executable, and relaunching it. A suite-wide pair of key directories ("a" and "b") is generated
 * once. Each test gets a fresh temporary tree with an app directory holding only the old
 * executable, and a release directory holding the padded new package and its signature. Settings
 * route process starts into `starts_` instead of starting anything. Most tests are tables of cases
 * that rebuild the server so that each request log covers one case only.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "support/loopback_http_server.h"
#include "update/updater.h"
#include "support/test_files.h"

namespace quorble::update {
namespace {

namespace fs = std::filesystem;
using test::make_temp_dir;
using test::slurp;
using test::spit;
using test::LoopbackHttpServer;
using test::Resource;

// Guards against a hung transfer turning into a hung test run; no outcome
// depends on it.
constexpr auto HangGuard = std::chrono::seconds{60};
constexpr char const* Platform = "linux-x86_64";
constexpr char const* ManifestPath = "/desktop/prod/latest.json";
constexpr char const* PackagePath = "/packages/quorble-desktop-1.4.0";
constexpr char const* OldVersion = "1.3.3";
constexpr char const* NewVersion = "1.4.0";
// Large enough to arrive in several pieces.
constexpr std::size_t PackageBytes = 96 * 1024;
// The trusted comment of a release of NewVersion for Platform.
std::string const Vouched = "quorble-desktop 1.4.0 linux-x86_64";

// EVP_DecodeBlock counts padding as zero bytes, so the '=' signs at the end are subtracted. For
// example "QQ==" decodes to 3 bytes, minus 2 padding signs, leaving 1 byte. The buffer is sized
// for the worst case plus slack before it is trimmed.
std::string decode(std::string const& base64) {
  std::string out(3 * base64.size() / 4 + 3, '\0');
  int const n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<unsigned char const*>(base64.data()), static_cast<int>(base64.size()));
  out.resize(static_cast<std::size_t>(n) - std::count(base64.end() - 2, base64.end(), '='));
  return out;
}

// Room for 4 characters per started group of 3 bytes, plus the NUL that EVP_EncodeBlock writes.
// For example 5 bytes need 4 * 2 + 1 = 9 characters. Trimming to the returned 8 drops the NUL.
std::string encode(std::string const& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int const n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The stand-in for the program: a script that says which version it is.
std::string executable_of(std::string const& version, std::size_t size = 0) {
  // The trailing '#' opens a shell comment, so the padding that follows never runs and the script
  // still prints its version.
  std::string text = "#!/bin/sh\necho \"quorble-desktop " + version + "\"\nexit 0\n#";
  // The 'x' padding plus the final newline make the text exactly `size` bytes. When `size` is 0 or
  // smaller than the script, nothing is added.
  if (text.size() < size) text.append(size - text.size() - 1, 'x');
  return text + "\n";
}

// What the executable at `path` prints when it is run.
std::string run(fs::path const& path) {
  // The path is single-quoted for the shell, and stderr is merged so that a failure to run shows
  // up in the compared text. pclose is the deleter, so the pipe is closed on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("'" + path.string() + "' 2>&1").c_str(), "r"), ::pclose);
  // The returned text can never equal an expected version line, so the calling EXPECT fails with a
  // readable message.
  if (!pipe) return "cannot run " + path.string();
  std::string out;
  char buffer[256];
  while (std::size_t const n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Names come back in directory order, unsorted. The callers only compare against a single name, so
// the order does not matter there.
std::vector<std::string> entries_of(fs::path const& dir) {
  std::vector<std::string> names;
  for (auto const& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

// The notes and date here are what `update_record` is expected to report as "body" and "date". The
// only platform entry is for `Platform`.
std::string manifest(std::string const& version, std::string const& url, std::string const& signature) {
  return json{{"version", version},
              {"notes", "Faster start-up."},
              {"pub_date", "2025-03-01T12:00:00Z"},
              {"platforms", {{Platform, {{"url", url}, {"signature", signature}}}}}}
      .dump();
}

// One recorded call of the `start_process` hook that `settings()` installs.
struct StartCall {
  fs::path program;
  std::vector<std::string> argv;
};

class UpdateUpdater : public ::testing::Test {
 protected:
  // Failures are stored rather than asserted, because gtest cannot fail a test from here. Each
  // test's SetUp then fails with the stored message.
  static void SetUpTestSuite() {
    std::string const minisign = QUORBLE_MINISIGN;
    // A tool path ending in NOTFOUND means the build did not find minisign. The key directory is
    // then never made, and TearDownTestSuite sees an empty path.
    if (minisign.ends_with("NOTFOUND")) {
      setup_error_ = "minisign not found: install the Debian package minisign";
      return;
    }
    keys_ = make_temp_dir("quorble-update-keys");
    for (char const* name : {"a", "b"}) {
      // -G generates a key pair and -W skips the password. Key "b" exists only to produce
      // signatures with a key id that the updater does not trust.
      if (!minisign_ok("-G -W -p '" + (keys_ / name).string() + ".pub' -s '" + (keys_ / name).string() + ".key'")) {
        setup_error_ = "minisign cannot generate a key pair";
      }
    }
  }
  static void TearDownTestSuite() {
    // Taking an error_code keeps a failed cleanup from throwing out of teardown.
    std::error_code ec;
    if (!keys_.empty()) fs::remove_all(keys_, ec);
  }

  static bool minisign_ok(std::string const& args) {
    // Reading stdin from /dev/null keeps minisign from ever waiting on the terminal. Only the exit
    // status is used.
    std::string const command = "'" + std::string(QUORBLE_MINISIGN) + "' " + args + " >/dev/null 2>&1 </dev/null";
    return std::system(command.c_str()) == 0;
  }

  // The manifest's form of a signature of `file` by key `key` ("a" or "b"),
  // vouching for `trusted` (what a release of the new version says).
  static std::string signature_of(fs::path const& file, char const* key, bool legacy = false,
                                  std::string const& trusted = Vouched) {
    // The .minisig beside `file` is overwritten on every call, so it always holds the latest
    // signature. The manifest carries the whole file in Base64.
    fs::path const sig = file.string() + ".minisig";
    // This is EXPECT rather than ASSERT because the function returns a value. On failure it still
    // returns whatever .minisig is on disk, and the test's own checks then fail.
    EXPECT_TRUE(minisign_ok(std::string("-S ") + (legacy ? "-l " : "") + "-s '" + (keys_ / key).string() +
                            ".key' -m '" + file.string() + "' -x '" + sig.string() + "' -t '" + trusted + "'"));
    return encode(slurp(sig));
  }

  // The package lives outside the app directory, so the single-entry check on `app_dir_` catches
  // any staged file the updater leaves behind.
  void SetUp() override {
    ASSERT_TRUE(setup_error_.empty()) << setup_error_;
    root_ = make_temp_dir("quorble-update");
    fs::create_directories(app_dir_ = root_ / "app");
    fs::create_directories(root_ / "release");
    target_ = app_dir_ / "quorble-desktop";
    old_executable_ = executable_of(OldVersion);
    spit(target_, old_executable_);
    fs::permissions(target_, fs::perms(0755));
    // This is padded to PackageBytes, so with 8192-byte pieces the body arrives in 12 pieces.
    package_ = executable_of(NewVersion, PackageBytes);
    spit(root_ / "release" / "quorble-desktop", package_);
    signature_ = signature_of(root_ / "release" / "quorble-desktop", "a");
    server_ = std::make_unique<LoopbackHttpServer>();
  }

  void TearDown() override {
    // The server goes first so that it stops serving before the files under `root_` are removed.
    server_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  Settings settings() {
    Settings s;
    s.manifest_url = server_->url(ManifestPath);
    // The trusted key is the Base64 of the whole .pub file of key "a". Signatures made with "b"
    // therefore fail on the key id.
    s.public_key = encode(slurp(keys_ / "a.pub"));
    s.current_version = OldVersion;
    s.platform = Platform;
    s.executable = target_;
    s.arguments = {"quorble-desktop", "--minimized"};
    // The hook records the call and reports success, so relaunch tests can inspect what would have
    // been started.
    s.start_process = [this](fs::path const& program, std::vector<std::string> const& argv) -> Result<Unit> {
      starts_.push_back({program, argv});
      return Unit{};
    };
    return s;
  }

  void serve(std::string const& version, Resource package, std::string const& signature) {
    // The manifest's package URL points back at this same server, so both requests show up in its
    // request log.
    server_->add(ManifestPath, {.body = manifest(version, server_->url(PackagePath), signature)});
    server_->add(PackagePath, std::move(package));
  }

  // This lets cases tell a refusal made before downloading apart from one made after the package
  // was fetched.
  bool package_requested() const {
    for (auto const& request : server_->requests()) {
      if (request.path == PackagePath) return true;
    }
    return false;
  }

  // Checks three things: the old script still runs, its bytes are untouched, and no temporary or
  // staged file is left beside it.
  void expect_old_executable_in_place(std::string const& context) {
    EXPECT_EQ(run(target_), "quorble-desktop 1.3.3") << context;
    EXPECT_EQ(slurp(target_), old_executable_) << context;
    EXPECT_EQ(entries_of(app_dir_), std::vector<std::string>{"quorble-desktop"}) << context;
  }

  static inline fs::path keys_;
  static inline std::string setup_error_;
  fs::path root_;
  fs::path app_dir_;
  fs::path target_;
  std::string old_executable_;
  std::string package_;
  std::string signature_;
  std::unique_ptr<LoopbackHttpServer> server_;
  std::vector<StartCall> starts_;
};

// Each case re-registers ManifestPath, so the check in that iteration sees only that case's
// resource. An empty `error` means the check succeeds. An empty `version` then means it found
// nothing, which `update_record` turns into JSON null.
TEST_F(UpdateUpdater, CheckAnswersANewerVersionOrNothing) {
  struct Case {
    char const* name;
    Resource manifest;
    char const* version;  // of the update found; empty: none
    char const* error;    // empty: succeeds
  };
  // "/moved.json" is registered before the table so that the redirect case follows a relative
  // redirect on the same loopback server.
  std::string const url = server_->url(PackagePath);
  server_->add("/moved.json", {.body = manifest(NewVersion, url, signature_)});
  Case const cases[] = {
      {"newer", {.body = manifest(NewVersion, url, signature_)}, NewVersion, ""},
      {"newer, after a redirect", {.redirect_to = "/moved.json"}, NewVersion, ""},
      {"newer pre-release", {.body = manifest("1.4.0-beta.1", url, signature_)}, "1.4.0-beta.1", ""},
      {"same", {.body = manifest(OldVersion, url, signature_)}, "", ""},
      {"older", {.body = manifest("1.3.2", url, signature_)}, "", ""},
      {"missing", {.status = 404}, "", "update check failed: server returned HTTP 404"},
      {"server error", {.status = 500}, "", "update check failed: server returned HTTP 500"},
      {"not JSON", {.body = "<html>maintenance</html>"}, "", "update check failed: invalid update manifest: not JSON"},
      {"other platforms only",
       {.body = R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})"}, "",
       "update check failed: invalid update manifest: no entry for platform linux-x86_64"},
  };
  for (auto const& c : cases) {
    server_->add(ManifestPath, c.manifest);
    Updater updater(settings());
    auto found = updater.check();
    // A failing check must carry exactly the listed message. The manifest is then not inspected
    // further.
    if (*c.error != '\0') {
      ASSERT_FALSE(found) << c.name;
      EXPECT_EQ(found.error().message, c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(found) << c.name << ": " << found.error().message;
    if (*c.version == '\0') {
      EXPECT_FALSE(found.value().has_value()) << c.name;
      EXPECT_EQ(update_record(found.value()), json(nullptr)) << c.name;
      continue;
    }
    ASSERT_TRUE(found.value().has_value()) << c.name;
    auto const& update = *found.value();
    EXPECT_EQ(update.version, c.version) << c.name;
    EXPECT_EQ(update.url, url) << c.name;
    EXPECT_EQ(update.signature, signature_) << c.name;
    // The record renames the manifest's "notes" to "body" and "pub_date" to "date".
    EXPECT_EQ(update_record(update),
              (json{{"version", c.version}, {"body", "Faster start-up."}, {"date", "2025-03-01T12:00:00Z"}}))
        << c.name;
  }
}

TEST_F(UpdateUpdater, InstallPutsTheVerifiedPackageInPlaceOfTheExecutable) {
  // Both framings must install. Without Content-Length the body ends when the connection closes,
  // and the Started event carries no length.
  for (bool const stated_length : {true, false}) {
    std::string const context = stated_length ? "with Content-Length" : "without Content-Length";
    // The target is rewritten each round, because the previous round replaced it with the new
    // version.
    spit(target_, old_executable_);
    // Not the usual 0755, so that permissions of the package's own making show.
    fs::permissions(target_, fs::perms(0750));
    // `piece_bytes` 8192 splits the 96 KiB body into 12 sends, which should yield several Progress
    // events.
    serve(NewVersion, {.body = package_, .content_length = stated_length, .piece_bytes = 8192}, signature_);
    Updater updater(settings());
    auto found = updater.check();
    ASSERT_TRUE(found && found.value()) << context;

    std::vector<DownloadEvent> events;
    auto installed = updater.download_and_install([&](DownloadEvent const& e) { events.push_back(e); });
    ASSERT_TRUE(installed) << context << ": " << installed.error().message;

    EXPECT_EQ(run(target_), "quorble-desktop 1.4.0") << context;
    EXPECT_EQ(slurp(target_), package_) << context;
    // The replaced file keeps the target's mode 0750, not the mode of the downloaded data.
    EXPECT_EQ(fs::status(target_).permissions(), fs::perms(0750)) << context;
    EXPECT_EQ(entries_of(app_dir_), std::vector<std::string>{"quorble-desktop"}) << context;

    // There must be at least Started, one Progress and Finished. Every event in between must be
    // Progress, and their chunk lengths must add up to the package size.
    ASSERT_GE(events.size(), 3u) << context;
    EXPECT_EQ(events.front().kind, EventKind::Started) << context;
    EXPECT_EQ(events.front().content_length,
              stated_length ? std::optional<std::uint64_t>(package_.size()) : std::nullopt)
        << context;
    EXPECT_EQ(events.back().kind, EventKind::Finished) << context;
    std::uint64_t received = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, EventKind::Progress) << context;
      received += events[i].chunk_length;
    }
    EXPECT_EQ(received, package_.size()) << context;
    // The Started payload has "contentLength" only when the server stated a length.
    json const started_payload =
        stated_length ? json{{"kind", "Started"}, {"contentLength", package_.size()}} : json{{"kind", "Started"}};
    EXPECT_EQ(event_payload(events.front()), started_payload) << context;
    EXPECT_EQ(event_payload(events[1]), (json{{"kind", "Progress"}, {"chunkLength", events[1].chunk_length}}));

    // Until the relaunch the program still runs the old version, which must
    // not be offered the same update again.
    auto again = updater.check();
    ASSERT_TRUE(again) << context;
    EXPECT_FALSE(again.value().has_value()) << context;
    // A successful install clears the found update, so calling without one is refused until a new
    // check finds something.
    EXPECT_EQ(updater.download_and_install(nullptr).error().message,
              "no update to install: check for updates first");
  }
}

TEST_F(UpdateUpdater, ARefusedOrFailedInstallLeavesTheOldExecutableRunnable) {
  std::string tampered = package_;
  // This changes the last padding 'x' before the final newline. The script still runs and prints
  // 1.4.0, so only signature verification can catch it.
  tampered[tampered.size() - 2] = 'y';
  struct Case {
    char const* name;
    Resource package;
    std::string signature;
    std::function<void(Settings&)> adjust;
    // Compared as a prefix, because some messages end with detail from the parser or the
    // transport.
    char const* error;  // how the failure text begins
    bool downloads;     // whether the package is fetched at all
  };
  // For cases with `downloads` false, the signature is rejected before the package is requested.
  // "connection dropped, no length" shows that a cut-off body without a stated length is only
  // caught by the signature.
  Case const cases[] = {
      {"tampered package", {.body = tampered}, signature_, nullptr,
       "signature verification failed: signature does not match the package", true},
      {"signed with another key", {.body = package_}, signature_of(root_ / "release" / "quorble-desktop", "b"),
       nullptr, "signature verification failed: key id mismatch", false},
      {"signature not a minisign signature", {.body = package_}, encode("just some text\n"), nullptr,
       "signature verification failed: malformed signature: ", false},
      {"signature not Base64", {.body = package_}, "%%%%", nullptr,
       "signature verification failed: malformed signature: ", false},
      {"connection dropped", {.body = package_, .drop_after = PackageBytes / 2}, signature_, nullptr,
       "update download failed: ", true},
      {"connection dropped, no length", {.body = package_, .content_length = false, .drop_after = PackageBytes / 2},
       signature_, nullptr, "signature verification failed: signature does not match the package", true},
      {"package missing", {.status = 404}, signature_, nullptr, "update download failed: server returned HTTP 404",
       true},
      {"rename fails",
       {.body = package_},
       signature_,
       [](Settings& s) {
         // Injects a failure at the last step. The old executable must survive, and the downloaded
         // file must not be left in the app directory.
         s.replace_file = [](fs::path const&, fs::path const&) -> Result<Unit> {
           return fail("Read-only file system");
         };
       },
       "update install failed: Read-only file system", true},
  };
  for (auto const& c : cases) {
    // A fresh server per case keeps `package_requested()` to this case's requests.
    server_ = std::make_unique<LoopbackHttpServer>();
    serve(NewVersion, c.package, c.signature);
    Settings s = settings();
    // Only the "rename fails" case changes the settings before the updater is built.
    if (c.adjust) c.adjust(s);
    Updater updater(std::move(s));
    auto found = updater.check();
    ASSERT_TRUE(found && found.value()) << c.name;

    auto installed = updater.download_and_install(nullptr);
    ASSERT_FALSE(installed) << c.name;
    EXPECT_TRUE(installed.error().message.starts_with(c.error)) << c.name << ": " << installed.error().message;
    EXPECT_EQ(package_requested(), c.downloads) << c.name;
    expect_old_executable_in_place(c.name);
  }
}

// A scheduled check must not fetch a bad package again (and leave a staged
// file beside the executable while it does); a package that may only have
// been cut off is fetched again.
TEST_F(UpdateUpdater, APackageRefusedWholeIsNotFetchedAgain) {
  // The same one-byte change as above, so the body is whole but the signature does not match.
  std::string tampered = package_;
  tampered[tampered.size() - 2] = 'y';
  struct Case {
    char const* name;
    Resource package;
    // With a stated length and a full body, the refusal is final. With no length, a truncated body
    // cannot be told from a bad one, so a later attempt fetches again.
    bool fetched_again;
  };
  Case const cases[] = {
      {"tampered, length stated", {.body = tampered}, false},
      {"cut off, no length stated", {.body = package_, .content_length = false, .drop_after = PackageBytes / 2}, true},
  };
  std::string const refusal = "signature verification failed: signature does not match the package";
  for (auto const& c : cases) {
    server_ = std::make_unique<LoopbackHttpServer>();
    serve(NewVersion, c.package, signature_);
    Updater updater(settings());
    auto found = updater.check();
    ASSERT_TRUE(found && found.value()) << c.name;
    // A copy of the found update, so the second attempt can pass it explicitly whatever the
    // updater keeps from the first attempt.
    auto const update = *found.value();
    auto first = updater.download_and_install(nullptr);
    ASSERT_FALSE(first) << c.name;
    EXPECT_EQ(first.error().message, refusal) << c.name;

    // Counts package requests, so the second attempt can be judged by whether the count grew.
    auto const fetches = [this] {
      auto const requests = server_->requests();
      return std::count_if(requests.begin(), requests.end(),
                           [](auto const& request) { return request.path == PackagePath; });
    };
    auto const fetched_before = fetches();
    auto again = updater.check();
    // The explicit-update overload is used so that the second attempt runs even when the check
    // before it failed.
    auto second = updater.download_and_install(update, nullptr);
    ASSERT_FALSE(second) << c.name;
    EXPECT_EQ(second.error().message, refusal) << c.name;
    EXPECT_EQ(fetches() > fetched_before, c.fetched_again) << c.name;
    if (c.fetched_again) {
      EXPECT_TRUE(again && again.value()) << c.name;
    } else {
      ASSERT_FALSE(again) << c.name;
      EXPECT_EQ(again.error().message, "update check failed: the package of version " + std::string(NewVersion) +
                                           " was refused: " + refusal)
          << c.name;
    }
    expect_old_executable_in_place(c.name);
  }
}

// The manifest is not signed; the trusted comment is. A manifest that claims
// a newer version for an older, or another platform's, signed package must
// not get it installed.
TEST_F(UpdateUpdater, OnlyAPackageSignedForThisProgramVersionAndPlatformIsInstalled) {
  // `trusted` is the trusted comment signed into the .minisig. The updater requires it to equal
  // `Vouched`, the comment for the offered version and this platform.
  struct Case {
    char const* name;
    char const* manifest_version;
    std::string trusted;  // the comment the package is signed with
    bool edited = false;  // the comment changed after signing
    std::string error;    // empty: installed
  };
  // Every refused case expects no package request, so the trusted comment and the version are
  // checked before downloading.
  std::string const refused = "update refused: the package is signed as \"";
  Case const cases[] = {
      {"an older release", NewVersion, "quorble-desktop 1.2.0 linux-x86_64", false,
       refused + "quorble-desktop 1.2.0 linux-x86_64\", not as \"" + Vouched + "\""},
      {"the running release", NewVersion, "quorble-desktop 1.3.3 linux-x86_64", false,
       refused + "quorble-desktop 1.3.3 linux-x86_64\", not as \"" + Vouched + "\""},
      {"another platform's release", NewVersion, "quorble-desktop 1.4.0 windows-x86_64", false,
       refused + "quorble-desktop 1.4.0 windows-x86_64\", not as \"" + Vouched + "\""},
      {"another program's release", NewVersion, "quorble-server 1.4.0 linux-x86_64", false,
       refused + "quorble-server 1.4.0 linux-x86_64\", not as \"" + Vouched + "\""},
      {"a comment of another form", NewVersion, "timestamp:1740830400 file:quorble-desktop", false,
       refused + "timestamp:1740830400 file:quorble-desktop\", not as \"" + Vouched + "\""},
      {"an edited comment", NewVersion, "quorble-desktop 1.2.0 linux-x86_64", true,
       "signature verification failed: trusted comment signature does not match"},
      {"an old version offered as such", "1.2.0", "quorble-desktop 1.2.0 linux-x86_64", false,
       "update refused: version 1.2.0 is not newer than 1.3.3"},
      {"this release", NewVersion, Vouched, false, ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    server_ = std::make_unique<LoopbackHttpServer>();
    spit(target_, old_executable_);
    // This is decoded so that the comment text can be edited inside the raw .minisig.
    auto signature = decode(signature_of(root_ / "release" / "quorble-desktop", "a", false, c.trusted));
    // The replacement has the same length, since "1.2.0" and "1.4.0" differ in one character. The
    // file keeps its form, but the global signature over the comment no longer matches.
    if (c.edited) signature.replace(signature.find(c.trusted), c.trusted.size(), Vouched);
    // An update built by hand, as a manifest could describe it: version, two empty text fields,
    // URL, signature and no stated length.
    Update update{c.manifest_version, "", "", server_->url(PackagePath), encode(signature), std::nullopt};
    server_->add(PackagePath, {.body = package_});
    Updater updater(settings());

    auto installed = updater.download_and_install(update, nullptr);
    if (c.error.empty()) {
      ASSERT_TRUE(installed) << installed.error().message;
      EXPECT_EQ(run(target_), "quorble-desktop 1.4.0");
    } else {
      ASSERT_FALSE(installed);
      EXPECT_EQ(installed.error().message, c.error);
      EXPECT_FALSE(package_requested());
      expect_old_executable_in_place(c.name);
    }
  }
}

// A package may not grow past what the manifest states, nor past the limit
// of the legacy form, which is read into memory whole to be checked.
TEST_F(UpdateUpdater, APackageLargerThanAllowedIsRefused) {
  // One byte over the legacy limit. It is used only by the cases marked `big`.
  spit(root_ / "release" / "big", executable_of(NewVersion, MaxLegacySignedBytes + 1));
  struct Case {
    char const* name;
    std::optional<std::uint64_t> stated;
    bool legacy;
    bool big;
    std::string error;
    bool downloads;
  };
  // A stated length is enforced while reading, and the limits are checked before any request. For
  // example, with a stated length of PackageBytes - 1 the download stops as the body exceeds it.
  // With MaxPackageBytes + 1 stated, nothing is fetched.
  Case const cases[] = {
      {"longer than stated", PackageBytes - 1, false, false,
       "update download failed: the package is larger than " + std::to_string(PackageBytes - 1) + " bytes", true},
      {"stated beyond the ceiling", MaxPackageBytes + 1, false, false,
       "update refused: the package is larger than " + std::to_string(MaxPackageBytes) + " bytes", false},
      {"legacy form, stated too large", MaxLegacySignedBytes + 1, true, true,
       "update refused: a package over " + std::to_string(MaxLegacySignedBytes) +
           " bytes must not be signed in the legacy form",
       false},
      {"legacy form, too large without a statement", std::nullopt, true, true,
       "update download failed: the package is larger than " + std::to_string(MaxLegacySignedBytes) + " bytes",
       true},
      {"legacy form, small", PackageBytes, true, false, "", true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    server_ = std::make_unique<LoopbackHttpServer>();
    spit(target_, old_executable_);
    // Each iteration re-signs the chosen file, in legacy or current form, which overwrites its
    // .minisig.
    auto const file = root_ / "release" / (c.big ? "big" : "quorble-desktop");
    Update update{NewVersion, "", "", server_->url(PackagePath), signature_of(file, "a", c.legacy), c.stated};
    server_->add(PackagePath, {.body = slurp(file)});
    Updater updater(settings());

    auto installed = updater.download_and_install(update, nullptr);
    EXPECT_EQ(package_requested(), c.downloads);
    if (c.error.empty()) {
      ASSERT_TRUE(installed) << installed.error().message;
      EXPECT_EQ(run(target_), "quorble-desktop 1.4.0");
    } else {
      ASSERT_FALSE(installed);
      EXPECT_EQ(installed.error().message, c.error);
      expect_old_executable_in_place(c.name);
    }
  }
}

// The check must refuse the redirect itself. `requests().size()` of 1 shows that the redirect
// target was never contacted.
TEST_F(UpdateUpdater, RedirectsLeadOnlyFromHttpsToHttpsOrBetweenLoopbackAddresses) {
  // The tests' server is loopback http: a redirect to anywhere else is refused
  // before it is followed.
  server_->add(ManifestPath, {.redirect_to = "http://updates.example/desktop/prod/latest.json"});
  Updater updater(settings());
  auto const found = updater.check();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message, "update check failed: refused a redirect from " + server_->url(ManifestPath) +
                                       " to http://updates.example/desktop/prod/latest.json: only https may lead "
                                       "to https");
  EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(UpdateUpdater, OneInstallationAtATime) {
  // The server sends 4096 bytes and then holds the rest until `release`, which keeps the first
  // install in progress.
  constexpr std::size_t Held = 4096;
  serve(NewVersion, {.body = package_, .hold_after = Held}, signature_);
  Updater updater(settings());
  auto found = updater.check();
  ASSERT_TRUE(found && found.value());

  std::promise<void> started;
  auto started_future = started.get_future();
  // The first install runs on another thread. Its first Started event signals that the
  // installation is under way.
  auto first = std::async(std::launch::async, [&] {
    bool told = false;
    return updater.download_and_install([&](DownloadEvent const& e) {
      // `exchange` makes sure the promise is set only once. Setting it a second time would throw.
      if (e.kind == EventKind::Started && !std::exchange(told, true)) started.set_value();
    });
  });
  // Waits are bounded by HangGuard, so a stalled transfer fails the test instead of hanging it.
  ASSERT_EQ(started_future.wait_for(HangGuard), std::future_status::ready);

  // This call is made while the first holds the installation, so it is refused at once rather than
  // waiting.
  auto second = updater.download_and_install(nullptr);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "an update is already being installed");

  // Lets the held body finish. The first install must then succeed and replace the executable.
  server_->release(PackagePath);
  ASSERT_EQ(first.wait_for(HangGuard), std::future_status::ready);
  auto result = first.get();
  EXPECT_TRUE(result) << result.error().message;
  EXPECT_EQ(run(target_), "quorble-desktop 1.4.0");
}

TEST_F(UpdateUpdater, RelaunchStartsTheExecutableWithTheProgramsArguments) {
  Updater updater(settings());
  // Relaunch passes the configured executable and the argument list, including argv[0], to
  // `start_process` unchanged.
  ASSERT_TRUE(updater.relaunch());
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].program, target_);
  EXPECT_EQ(starts_[0].argv, (std::vector<std::string>{"quorble-desktop", "--minimized"}));

  Settings failing = settings();
  failing.start_process = [](fs::path const&, std::vector<std::string> const&) -> Result<Unit> {
    return fail("cannot start it: Permission denied");
  };
  // The hook's failure text is kept and prefixed with "relaunch failed: ".
  EXPECT_EQ(Updater(std::move(failing)).relaunch().error().message, "relaunch failed: cannot start it: Permission denied");
}

// A full round: the stand-in update host signs a new version with the test's
// key, and the updater finds, verifies and installs it.
TEST_F(UpdateUpdater, RoundTripThroughTheStandInUpdateHost) {
  std::string const node = QUORBLE_NODE;
  // A value ending in NOTFOUND means node was not found when building.
  ASSERT_FALSE(node.ends_with("NOTFOUND")) << "node not found";
  fs::create_directories(root_ / "host");
  // The host tool signs with key "a", the key that `settings()` trusts, and keeps its files under
  // the test's temporary tree.
  auto spawned = platform::spawn(node, {QUORBLE_UPDATE_HOST_TOOL, "--secret-key", (keys_ / "a.key").string(),
                                        "--version", NewVersion, "--notes", "Round trip", "--minisign",
                                        QUORBLE_MINISIGN, "--work-dir", (root_ / "host").string()});
  ASSERT_TRUE(spawned) << spawned.error().message;
  auto& host = spawned.value();

  std::string origin;
  // Reads child events until the first stdout line, which must announce the origin. Stderr lines
  // are recorded as failures but do not stop the loop. Termination before the announcement fails
  // the test.
  while (auto event = host.events.next()) {
    if (auto const* line = std::get_if<platform::StdoutLine>(&*event)) {
      constexpr std::string_view Prefix = "update host listening on ";
      ASSERT_TRUE(line->bytes.starts_with(Prefix)) << line->bytes;
      origin = line->bytes.substr(Prefix.size());
      break;
    }
    ASSERT_FALSE(std::holds_alternative<platform::Terminated>(*event)) << "the update host ended";
    if (auto const* line = std::get_if<platform::StderrLine>(&*event)) ADD_FAILURE() << line->bytes;
  }
  ASSERT_FALSE(origin.empty());

  Settings s = settings();
  s.manifest_url = origin + ManifestPath;
  // The platform comes from `current_platform()` because the host signs for its default platform,
  // and the trusted comment must name the same one.
  s.platform = std::string(current_platform());  // the host's default must agree with the program's
  Updater updater(std::move(s));
  auto found = updater.check();
  ASSERT_TRUE(found) << found.error().message;
  ASSERT_TRUE(found.value().has_value());
  // The notes given to the host come back as the record's "body".
  EXPECT_EQ(update_record(found.value())["body"], "Round trip");

  auto installed = updater.download_and_install(nullptr);
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(run(target_), "quorble-desktop 1.4.0");
  EXPECT_TRUE(host.child.terminate());
}

TEST(UpdateRelaunch, StartsADetachedProgramThatInheritsNoDescriptors) {
  fs::path const dir = make_temp_dir("quorble-relaunch");
  fs::path const fifo = dir / "report";
  fs::path const program = dir / "quorble-desktop";
  // The FIFO lets the test wait for the detached program's report without polling.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Reports its arguments and whether the descriptor named by its second
  // argument is open in it.
  spit(program,
       "#!/bin/sh\n"
       "if [ -e /proc/self/fd/$2 ]; then inherited=yes; else inherited=no; fi\n"
       "printf '%s\\n' \"$@\" \"inherited=$inherited\" > \"$1\"\n");
  fs::permissions(program, fs::perms(0755));
  int leaked[2];
  // Without close-on-exec, this descriptor would reach the child unless `start_detached` closes
  // inherited descriptors itself.
  ASSERT_EQ(::pipe(leaked), 0);  // deliberately without close-on-exec

  // The parent closes both ends once the start returns. The child's view of `leaked[1]` is already
  // decided by then.
  auto started = platform::start_detached(program, {"quorble-desktop", fifo.string(), std::to_string(leaked[1])});
  ::close(leaked[0]);
  ::close(leaked[1]);
  ASSERT_TRUE(started) << started.error().message;
  // Opening the pipe for reading waits until the started program opens it.
  std::string const report = slurp(fifo);
  // "inherited=no" shows that the write end of the pipe was not open in the child.
  EXPECT_EQ(report, fifo.string() + "\n" + std::to_string(leaked[1]) + "\ninherited=no\n");

  // A missing program must fail in the caller with the system's error text, not silently in a
  // detached child.
  auto missing = platform::start_detached(dir / "absent", {"quorble-desktop"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "cannot start " + (dir / "absent").string() + ": No such file or directory");

  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace quorble::update
