// The downloader over WinHTTP and BCrypt, against a server on 127.0.0.1
// inside the test program.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "download/digest_text.h"
#include "app/app.h"
#include "support/loopback_http_server.h"
#include "support/command_calls.h"
#include "support/temp_dir.h"
#include "support/test_child.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;
using test::LoopbackHttpServer;
using test::slurp;

// Bounds every wait for progress, so a stalled transfer fails the test instead of hanging it.
constexpr auto HangGuard = std::chrono::seconds{60};
// Larger than the 20000-byte hold used below, so a pause lands in the middle of the body.
constexpr std::size_t BodyBytes = 64 * 1024;

// Produces a repeatable body with no randomness source: the same size and seed always give the
// same bytes, so digests can be computed in advance.
std::string pseudo_random_bytes(std::size_t size, std::uint32_t seed) {
  std::string out(size, '\0');
  for (auto& c : out) {
    seed = seed * 1664525u + 1013904223u;
    // Each byte is the top 8 bits of a 32-bit linear congruential step; unsigned arithmetic wraps
    // modulo 2^32.
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

// Failures in creating or feeding the hash are recorded as non-fatal expectations, so the calling
// test carries on and reports them.
std::string sha256_hex(std::string_view bytes) {
  auto sha = platform::Sha256::create();
  EXPECT_TRUE(sha);
  EXPECT_TRUE(sha.value().update({reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size()}));
  return download::hex(sha.value().finish().value());
}

// The expected digests are 64-character lowercase hex, the same form the digest-mismatch message
// prints for the value it got.
TEST(WindowsSha256, DigestsOfKnownTexts) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

using test::Outcome;

class WindowsDownloaderTest : public ::testing::Test {
 protected:
  // dir_ is declared before logger_, so the directory exists before the logger opens host.log
  // inside it.
  WindowsDownloaderTest()
      : logger_(log::Config{log::Level::Warn, {dir_.path() / "host.log"}, nullptr}),
        app_(logger_, AppDirs{dir_.path() / "data", dir_.path() / "logs"}) {
    register_desktop_commands(app_);
    // Every piece is reported, so a test sees when bytes are on disk.
    app_.downloads.clock = [t = std::chrono::steady_clock::time_point{}]() mutable {
      // Each read returns a time one hour after the previous one, starting from the clock's epoch,
      // so every interval the downloader measures looks long.
      return t += std::chrono::hours{1};
    };
    // The sink may run on the transfer's thread, so events_ is guarded by mutex_. Every event
    // wakes the waiters, which then look only for progress payloads.
    app_.set_event_sink([this](std::string_view name, json const& payload) {
      std::lock_guard lock(mutex_);
      if (name == "download-progress") events_.push_back(payload);
      changed_.notify_all();
    });
  }
  ~WindowsDownloaderTest() override { server_.reset(); }  // ends held transfers first

  std::future<Outcome> call_async(std::string const& name, json const& args) {
    return test::call_command_async(app_, name, args);
  }
  static Outcome wait(std::future<Outcome>& future) { return test::wait_for_answer(future); }
  Outcome call(std::string const& name, json const& args) { return test::call_command(app_, name, args); }
  // Builds the download_start arguments; update lets extra keys such as sha256 or resume join the
  // defaults or override them.
  json start_args(std::string const& path, std::uint64_t total, json const& extra = json::object()) {
    json args{{"modelId", "m"}, {"url", server_->url(path)}, {"fileName", "m.gguf"}, {"totalBytes", total}};
    args.update(extra);
    return args;
  }
  // Scans every recorded event rather than only the latest, so an exact match that was later
  // overtaken still counts. Returns false once HangGuard passes.
  bool wait_for_bytes(std::uint64_t bytes) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, HangGuard, [&] {
      for (auto const& e : events_) {
        if (e["bytes_written"] == bytes) return true;
      }
      return false;
    });
  }
  std::vector<json> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  fs::path models() const { return app_.dirs.models(); }

  test::TempDir dir_;
  log::Logger logger_;
  App app_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<json> events_;
  // Held by pointer so the destructor body can end the server before any member is destroyed.
  std::unique_ptr<LoopbackHttpServer> server_ = std::make_unique<LoopbackHttpServer>();
  std::string const body_ = pseudo_random_bytes(BodyBytes, 7);
};

json progress(std::uint64_t written, std::uint64_t total) {
  return json{{"model_id", "m"}, {"bytes_written", written}, {"total_bytes", total}};
}

TEST_F(WindowsDownloaderTest, DownloadWithDigestCompletesThroughARedirect) {
  server_->add("/old", {.redirect_to = "/m.bin"});
  server_->add("/m.bin", {.body = body_});
  // totalBytes is passed as 1, yet the progress events report BodyBytes, so the total in progress
  // comes from the transfer rather than from this argument.
  auto const outcome = call("download_start", start_args("/old", 1, {{"sha256", sha256_hex(body_)}}));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, (json{{"kind", "completed"}, {"path", test::utf8(models() / "m.gguf")}}));
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  // After completion only the final name exists; no .part file remains.
  EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
  EXPECT_EQ(events().front(), progress(0, BodyBytes));
  EXPECT_EQ(events().back(), progress(BodyBytes, BodyBytes));
}

TEST_F(WindowsDownloaderTest, PauseThenResumeByRangeGivesTheSameBytes) {
  constexpr std::size_t Held = 20000;
  // hold_after makes the server stop after 20000 bytes until it is released, so the partial file
  // has a known length when the pause is checked.
  server_->add("/m.bin", {.body = body_, .hold_after = Held});
  auto first = call_async("download_start", start_args("/m.bin", BodyBytes));
  ASSERT_TRUE(wait_for_bytes(Held));
  call("download_pause", {{"modelId", "m"}});
  // The transfer notices the pause with the next piece that arrives.
  server_->release("/m.bin");
  // The outcome of a paused transfer counts as success with kind "paused"; the bytes received so
  // far stay in the .part file.
  auto const paused = wait(first);
  ASSERT_TRUE(paused.ok) << paused.error;
  EXPECT_EQ(paused.value, (json{{"kind", "paused"}}));
  EXPECT_EQ(slurp(models() / "m.gguf.part"), body_.substr(0, Held));

  auto const before = events().size();
  auto const resumed = call("download_start", start_args("/m.bin", BodyBytes, {{"sha256", sha256_hex(body_)}, {"resume", true}}));
  ASSERT_TRUE(resumed.ok) << resumed.error;
  // The resumed request asks for the rest of the body, starting at the part file's length of
  // 20000.
  EXPECT_EQ(server_->requests().back().range, "bytes=20000-");
  // events().at(before) is the first event of the resumed call, and it starts from the bytes
  // already on disk.
  EXPECT_EQ(events().at(before), progress(Held, BodyBytes));
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
}

TEST_F(WindowsDownloaderTest, FailuresAnswerTheirTexts) {
  struct Case {
    char const* name;
    test::Resource resource;
    json extra;
    std::string error;
    bool part_kept;
  };
  // A digest of the right length that differs from the body's digest.
  std::string const wrong(64, '0');
  Case const cases[] = {
      {"resume of a complete part", {.body = body_, .status = 416}, {{"resume", true}}, "server returned HTTP 416", true},
      {"digest mismatch", {.body = body_}, {{"sha256", wrong}},
       "integrity check failed: expected sha256 " + wrong + ", got " + sha256_hex(body_), false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(models());
    // Each case seeds a 4-byte part file so the test can see whether the failure kept or removed
    // it.
    std::ofstream(models() / "m.gguf.part", std::ios::binary) << "kept";
    server_->add("/m.bin", c.resource);
    auto const outcome = call("download_start", start_args("/m.bin", 10, c.extra));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(fs::exists(models() / "m.gguf.part"), c.part_kept);
    EXPECT_FALSE(fs::exists(models() / "m.gguf"));
    // The same error text is also logged to host.log under the [download] tag, together with the
    // model id.
    EXPECT_NE(slurp(dir_.path() / "host.log").find("[download] m failed: " + c.error), std::string::npos);
  }
}

TEST_F(WindowsDownloaderTest, AnAddressThatIsNoWebAddressIsARequestFailure) {
  // An address with the file scheme is refused as a request failure rather than being read from
  // disk.
  auto const outcome = call("download_start", {{"modelId", "m"}, {"url", "file:///C:/windows/win.ini"},
                                               {"fileName", "m.gguf"}, {"totalBytes", 1}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.error.starts_with("request failed: ")) << outcome.error;
}

}  // namespace
}  // namespace quorble
