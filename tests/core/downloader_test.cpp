#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/loopback_http_server.h"
#include "support/command_calls.h"
#include "support/process_probes.h"
#include "support/test_files.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::LoopbackHttpServer;
using test::Resource;

// Guards against a hung transfer turning into a hung test run; no outcome
// depends on it.
constexpr auto HangGuard = std::chrono::seconds{60};
// 65536 bytes: large enough that held and dropped offsets such as 10000, 20000 and 30000 fall
// inside the body.
constexpr std::size_t BodyBytes = 64 * 1024;

using test::Outcome;

// A linear congruential generator in which each byte is the top 8 bits of the next state. The same
// seed and size always give the same bytes, which lets Body below equal body_.
std::string pseudo_random_bytes(std::size_t size, std::uint32_t seed) {
  std::string out(size, '\0');
  for (auto& c : out) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

// EVP_Digest writes the SHA-256 digest and its length (32 bytes). Each byte becomes two lowercase
// hex digits, high nibble first, giving 64 characters.
std::string sha256_hex(std::string const& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char const* const digits = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 0xf];
  }
  return hex;
}

// Creates or truncates the file; the temporary stream is flushed and closed at the end of the
// statement.
void write_file(fs::path const& path, std::string const& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Progress events as the page would see them, waited on by tests that need a
// transfer to reach a given byte before they act.
class ProgressLog {
 public:
  // Every event wakes the waiters, but only download-progress payloads are kept.
  void record(std::string_view name, json const& payload) {
    std::lock_guard lock(mutex_);
    if (name == "download-progress") events_.push_back(payload);
    changed_.notify_all();
  }
  // Returns a copy taken under the lock, so callers can iterate without holding the mutex.
  std::vector<json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Lists the bytes_written values for one model, in the order its events arrived.
  std::vector<std::uint64_t> bytes_of(std::string const& model_id) const {
    std::vector<std::uint64_t> out;
    for (auto const& e : events()) {
      if (e["model_id"] == model_id) out.push_back(e["bytes_written"].get<std::uint64_t>());
    }
    return out;
  }
  // Returns true once any kept event for model_id reports exactly bytes, or false after HangGuard.
  // The predicate is checked before the first wait, so an event recorded before the call still
  // counts.
  bool wait_for(std::string const& model_id, std::uint64_t bytes) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, HangGuard, [&] {
      for (auto const& e : events_) {
        if (e["model_id"] == model_id && e["bytes_written"] == bytes) return true;
      }
      return false;
    });
  }

 private:
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<json> events_;
};

class DownloaderTest : public ::testing::Test {
 protected:
  // The logger writes Warn and above to host.log under root_. Tests read it back through log_text,
  // where an empty log means nothing was warned or failed.
  DownloaderTest()
      : root_(test::make_temp_dir("quorble-download")),
        logger_(log::Config{log::Level::Warn, {root_ / "host.log"}, nullptr,
                            [] { return std::chrono::system_clock::now(); }}),
        app_(logger_, AppDirs{root_ / "data", root_ / "data" / "logs"}) {
    register_desktop_commands(app_);
    // Routes every event the App emits into progress_, which keeps only the download-progress
    // ones.
    app_.set_event_sink([this](std::string_view name, json const& payload) { progress_.record(name, payload); });
  }
  ~DownloaderTest() override {
    server_.reset();  // ends held transfers before the application's pools join
    // The error_code overload reports failure in ec instead of throwing from the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Returns at once with a future, for tests that must act while the transfer is still running;
  // wait collects its answer.
  std::future<Outcome> call_async(std::string const& name, json const& args) {
    return test::call_command_async(app_, name, args);
  }
  static Outcome wait(std::future<Outcome>& future) { return test::wait_for_answer(future); }
  Outcome call(std::string const& name, json const& args) { return test::call_command(app_, name, args); }

  // Builds download_start arguments for a path on the loopback server. extra is merged last, so it
  // can add resume or sha256, or replace any of the four fields.
  json start_args(std::string const& model_id, std::string const& path, std::string const& file_name,
                  std::uint64_t total, json const& extra = json::object()) {
    json args{{"modelId", model_id}, {"url", server_->url(path)}, {"fileName", file_name}, {"totalBytes", total}};
    args.update(extra);
    return args;
  }

  // The models directory is not created by this call; several tests create it themselves before
  // writing files.
  fs::path models() const { return app_.dirs.models(); }
  // Reads the set of running downloads under its mutex. True means a transfer for model_id is
  // still registered.
  bool running(std::string const& model_id) {
    std::lock_guard lock(app_.downloads.mutex);
    return app_.downloads.running.contains(model_id);
  }
  std::string log_text() const { return slurp(root_ / "host.log"); }

  fs::path const root_;
  ProgressLog progress_;
  log::Logger logger_;
  App app_;
  // Each fixture starts its own server, and the destructor resets it before app_ is torn down.
  std::unique_ptr<LoopbackHttpServer> server_ = std::make_unique<LoopbackHttpServer>();
  // Seed 7, the same as Body below, so hostile cases can compare against either.
  std::string const body_ = pseudo_random_bytes(BodyBytes, 7);
};

// The answer download_start gives when the final file is in place.
json completed(fs::path const& path) { return json{{"kind", "completed"}, {"path", path.string()}}; }
// The payload of one download-progress event as the page receives it.
json progress(std::string const& model_id, std::uint64_t written, std::uint64_t total) {
  return json{{"model_id", model_id}, {"bytes_written", written}, {"total_bytes", total}};
}

// The client sends totalBytes 1 while the server states 65536. The test also checks that a fresh
// start sends no Range header, leaves no part file behind, emits at least three events, and logs
// nothing.
TEST_F(DownloaderTest, FreshDownloadIsVerifiedAndRenamed) {
  server_->add("/m.bin", {.body = body_});
  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 1, {{"sha256", sha256_hex(body_)}}));

  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, completed(models() / "m.gguf"));
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
  EXPECT_FALSE(running("m"));
  EXPECT_EQ(server_->requests().at(0).range, "");
  auto const events = progress_.events();
  ASSERT_GE(events.size(), 3u);
  // The stated length wins over the client's figure.
  EXPECT_EQ(events.front(), progress("m", 0, BodyBytes));
  EXPECT_EQ(events.back(), progress("m", BodyBytes, BodyBytes));
  EXPECT_EQ(log_text(), "");
}

// totalBytes 0 still completes once the redirect has been followed to the real path.
TEST_F(DownloaderTest, FollowsRedirects) {
  server_->add("/old", {.redirect_to = "/m.bin"});
  server_->add("/m.bin", {.body = body_});
  auto const outcome = call("download_start", start_args("m", "/old", "m.gguf", 0));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
}

// The server holds after 20000 bytes. The test pauses, then releases the server so the held
// connection ends, and the first call answers paused with exactly those 20000 bytes in the part.
// The resumed start asks for bytes=20000- and ends with the complete body.
TEST_F(DownloaderTest, PauseThenResumeGivesTheSameBytes) {
  constexpr std::size_t Held = 20000;
  // Every piece is reported, so the test sees when the held prefix is on disk.
  app_.downloads.clock = [t = std::chrono::steady_clock::time_point{}]() mutable { return t += std::chrono::hours{1}; };
  server_->add("/m.bin", {.body = body_, .hold_after = Held});
  auto first = call_async("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes));
  ASSERT_TRUE(progress_.wait_for("m", Held));

  // download_pause answers null right away; the transfer's own answer arrives through first.
  EXPECT_EQ(call("download_pause", {{"modelId", "m"}}).value, nullptr);
  server_->release("/m.bin");
  auto const paused = wait(first);
  ASSERT_TRUE(paused.ok) << paused.error;
  EXPECT_EQ(paused.value, (json{{"kind", "paused"}}));
  EXPECT_EQ(slurp(models() / "m.gguf.part"), body_.substr(0, Held));
  EXPECT_EQ(progress_.events().back(), progress("m", Held, BodyBytes));
  EXPECT_FALSE(running("m"));

  auto const events_before_resume = progress_.events().size();
  auto const resumed = call("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes,
                                                         {{"sha256", sha256_hex(body_)}, {"resume", true}}));
  ASSERT_TRUE(resumed.ok) << resumed.error;
  EXPECT_EQ(resumed.value, completed(models() / "m.gguf"));
  // The remainder's length plus what the part file already held.
  EXPECT_EQ(progress_.events().at(events_before_resume), progress("m", Held, BodyBytes));
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  EXPECT_EQ(server_->requests().back().range, "bytes=20000-");
  EXPECT_EQ(progress_.events().back(), progress("m", BodyBytes, BodyBytes));
}

// Unlike the previous test, the server is never released, so only the pause can end this transfer.
TEST_F(DownloaderTest, PauseReachesATransferWhoseServerStalled) {
  constexpr std::size_t Held = 20000;
  app_.downloads.clock = [t = std::chrono::steady_clock::time_point{}]() mutable { return t += std::chrono::hours{1}; };
  server_->add("/m.bin", {.body = body_, .hold_after = Held});
  auto transfer = call_async("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes));
  ASSERT_TRUE(progress_.wait_for("m", Held));

  // No further byte comes; the pause is asked for long before the silence limit.
  call("download_pause", {{"modelId", "m"}});
  // The held connection is ended later by the fixture's destructor resetting the server.
  auto const outcome = wait(transfer);
  EXPECT_EQ(outcome.value, (json{{"kind", "paused"}}));
  EXPECT_EQ(slurp(models() / "m.gguf.part"), body_.substr(0, Held));
}

// A 1000-byte part with resume makes the request carry bytes=1000-. The server ignores ranges and
// sends the whole body, and the download restarts from byte 0 rather than appending. The final
// file therefore equals body_ and not 1000 x's followed by the body.
TEST_F(DownloaderTest, ResumeAnsweredWithWholeBodyStartsOver) {
  fs::create_directories(models());
  write_file(models() / "m.gguf.part", std::string(1000, 'x'));
  server_->add("/m.bin", {.body = body_, .ranges = false});

  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 5, {{"resume", true}}));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  EXPECT_EQ(server_->requests().at(0).range, "bytes=1000-");
  EXPECT_EQ(progress_.events().front(), progress("m", 0, BodyBytes));
}

// With resume false, no Range header is sent and the old 1000-byte part is replaced by the new
// body.
TEST_F(DownloaderTest, StartWithoutResumeDiscardsAnOldPart) {
  fs::create_directories(models());
  write_file(models() / "m.gguf.part", std::string(1000, 'x'));
  server_->add("/m.bin", {.body = body_});
  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 0, {{"resume", false}}));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(server_->requests().at(0).range, "");
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
}

// A 416 with an existing part keeps its "kept" contents, and a 404 without a part creates none.
// Each failure is logged as a WARN line "[download] <id> failed: <message>", and neither sends a
// progress event.
TEST_F(DownloaderTest, ErrorStatusFailsAndLeavesThePartFileAlone) {
  struct Case {
    int status;
    bool existing_part;
    std::string message;
  };
  for (auto const& c : {Case{416, true, "server returned HTTP 416"}, Case{404, false, "server returned HTTP 404"}}) {
    SCOPED_TRACE(c.status);
    // Each case gets its own model id, path and file (m416, m404), so the two cases cannot see
    // each other's files.
    auto const id = "m" + std::to_string(c.status);
    auto const file = id + ".gguf";
    fs::create_directories(models());
    if (c.existing_part) write_file(models() / (file + ".part"), "kept");
    server_->add("/" + id, {.body = body_, .status = c.status});

    auto const outcome = call("download_start", start_args(id, "/" + id, file, 10, {{"resume", true}}));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.message);
    EXPECT_EQ(fs::exists(models() / (file + ".part")), c.existing_part);
    if (c.existing_part) {
      EXPECT_EQ(slurp(models() / (file + ".part")), "kept");
    }
    EXPECT_FALSE(fs::exists(models() / file));
    EXPECT_FALSE(running(id));
    EXPECT_NE(log_text().find("[WARN] [download] " + id + " failed: " + c.message + "\n"), std::string::npos)
        << log_text();
  }
  EXPECT_TRUE(progress_.events().empty());
}

// With no Content-Length, every event reports the client's total of 70000, even though only 65536
// bytes arrive and the download still completes.
TEST_F(DownloaderTest, WithoutContentLengthTheClientsTotalIsUsed) {
  server_->add("/m.bin", {.body = body_, .content_length = false});
  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 70000));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  EXPECT_EQ(progress_.events().front(), progress("m", 0, 70000));
  EXPECT_EQ(progress_.events().back(), progress("m", BodyBytes, 70000));
}

// The server closes after 30000 bytes. The failure keeps exactly those bytes in the part and is
// logged as a stream error.
TEST_F(DownloaderTest, DroppedConnectionKeepsThePartAndResumeCompletes) {
  constexpr std::size_t Dropped = 30000;
  server_->add("/m.bin", {.body = body_, .drop_after = Dropped});
  auto const failed = call("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes));
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.error.starts_with("stream error: ")) << failed.error;
  EXPECT_EQ(slurp(models() / "m.gguf.part"), body_.substr(0, Dropped));
  EXPECT_NE(log_text().find("[download] m failed: stream error: "), std::string::npos);

  // The same path is served again without drop_after, so the resumed request, starting at byte
  // 30000, can finish.
  server_->add("/m.bin", {.body = body_});
  auto const resumed = call("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes,
                                                         {{"sha256", sha256_hex(body_)}, {"resume", true}}));
  ASSERT_TRUE(resumed.ok) << resumed.error;
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  EXPECT_EQ(server_->requests().back().range, "bytes=30000-");
}

// Sixty-four zeros cannot match the body's digest. The error quotes both digests, and neither the
// part nor the final file is left.
TEST_F(DownloaderTest, DigestMismatchDeletesThePartFile) {
  server_->add("/m.bin", {.body = body_});
  std::string const wrong(64, '0');
  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 0, {{"sha256", wrong}}));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "integrity check failed: expected sha256 " + wrong + ", got " + sha256_hex(body_));
  EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
  EXPECT_FALSE(fs::exists(models() / "m.gguf"));
}

// Matching ignores case and surrounding whitespace: the uppercase digest and " \t<digest>\n " both
// pass. An empty string, 63 characters, or 65 characters fail. Each case writes a different file
// name because an existing final file would complete a later start at once.
TEST_F(DownloaderTest, DigestComparison) {
  auto const digest = sha256_hex(body_);
  std::string upper = digest;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string given;
    bool matches;
  };
  std::vector<Case> const cases{
      {upper, true},
      {" \t" + digest + "\n ", true},
      {"", false},
      {digest.substr(0, 63), false},
      {digest + "0", false},
  };
  server_->add("/m.bin", {.body = body_});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("digest \"" + cases[i].given + "\"");
    auto const file = "m" + std::to_string(i) + ".gguf";
    auto const outcome = call("download_start", start_args("m", "/m.bin", file, 0, {{"sha256", cases[i].given}}));
    EXPECT_EQ(outcome.ok, cases[i].matches) << outcome.error;
    if (!cases[i].matches) {
      // The error quotes the given text exactly as sent, whitespace and all, not a trimmed copy.
      EXPECT_EQ(outcome.error, "integrity check failed: expected sha256 " + cases[i].given + ", got " + digest);
    }
    EXPECT_EQ(fs::exists(models() / file), cases[i].matches);
  }
}

// After cancel the part is deleted, no progress event follows, the model leaves the running set,
// and nothing is logged. A cancelled transfer answers successfully with kind "cancelled".
TEST_F(DownloaderTest, CancelStopsARunningTransferAndDeletesItsPart) {
  constexpr std::size_t Held = 10000;
  app_.downloads.clock = [t = std::chrono::steady_clock::time_point{}]() mutable { return t += std::chrono::hours{1}; };
  server_->add("/m.bin", {.body = body_, .hold_after = Held});
  auto transfer = call_async("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes));
  ASSERT_TRUE(progress_.wait_for("m", Held));
  auto const events_before = progress_.events().size();

  auto const cancelled = call("download_cancel", {{"modelId", "m"}, {"fileName", "m.gguf"}});
  EXPECT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.value, nullptr);
  server_->release("/m.bin");
  auto const outcome = wait(transfer);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, (json{{"kind", "cancelled"}}));
  EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
  EXPECT_EQ(progress_.events().size(), events_before);
  EXPECT_FALSE(running("m"));
  EXPECT_EQ(log_text(), "");
}

// Without a running transfer, cancel deletes only the part file and leaves the final file's
// "final" contents in place.
TEST_F(DownloaderTest, CancelWithoutATransferDeletesOnlyThePart) {
  fs::create_directories(models());
  write_file(models() / "m.gguf.part", "part");
  write_file(models() / "m.gguf", "final");
  auto const outcome = call("download_cancel", {{"modelId", "m"}, {"fileName", "m.gguf"}});
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, nullptr);
  EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
  EXPECT_EQ(slurp(models() / "m.gguf"), "final");
}

// The second remove, with nothing left on disk, still succeeds.
TEST_F(DownloaderTest, RemoveDeletesFinalAndPart) {
  fs::create_directories(models());
  write_file(models() / "m.gguf.part", "part");
  write_file(models() / "m.gguf", "final");
  auto const outcome = call("download_remove", {{"fileName", "m.gguf"}});
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, nullptr);
  EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
  EXPECT_FALSE(fs::exists(models() / "m.gguf"));
  EXPECT_TRUE(call("download_remove", {{"fileName", "m.gguf"}}).ok);
}

// A second start for the same model is refused without a new request and without touching the
// first transfer's part. The first transfer then completes normally once released.
TEST_F(DownloaderTest, SecondStartForARunningModelIsRefused) {
  constexpr std::size_t Held = 10000;
  app_.downloads.clock = [t = std::chrono::steady_clock::time_point{}]() mutable { return t += std::chrono::hours{1}; };
  server_->add("/m.bin", {.body = body_, .hold_after = Held});
  auto first = call_async("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes));
  ASSERT_TRUE(progress_.wait_for("m", Held));

  auto const second = call("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes));
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.error, "download already running for m");
  EXPECT_EQ(server_->requests().size(), 1u);
  // The refused start must not have discarded the running transfer's part file.
  EXPECT_EQ(slurp(models() / "m.gguf.part"), body_.substr(0, Held));

  server_->release("/m.bin");
  auto const outcome = wait(first);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, completed(models() / "m.gguf"));
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
}

// Pausing a leaves its 10000-byte part, while cancelling b deletes b's. Resuming a afterwards
// still yields its full body, so stopping one model does not disturb the other.
TEST_F(DownloaderTest, TwoModelsRunTogetherAndStopIndependently) {
  constexpr std::size_t Held = 10000;
  app_.downloads.clock = [t = std::chrono::steady_clock::time_point{}]() mutable { return t += std::chrono::hours{1}; };
  auto const other = pseudo_random_bytes(BodyBytes, 99);
  server_->add("/a.bin", {.body = body_, .hold_after = Held});
  server_->add("/b.bin", {.body = other, .hold_after = Held});
  auto a = call_async("download_start", start_args("a", "/a.bin", "a.gguf", BodyBytes));
  auto b = call_async("download_start", start_args("b", "/b.bin", "b.gguf", BodyBytes));
  // Both stand at their hold together: neither waits for the other.
  ASSERT_TRUE(progress_.wait_for("a", Held));
  ASSERT_TRUE(progress_.wait_for("b", Held));

  call("download_pause", {{"modelId", "a"}});
  call("download_cancel", {{"modelId", "b"}, {"fileName", "b.gguf"}});
  server_->release("/a.bin");
  server_->release("/b.bin");
  EXPECT_EQ(wait(a).value, (json{{"kind", "paused"}}));
  EXPECT_EQ(wait(b).value, (json{{"kind", "cancelled"}}));
  EXPECT_EQ(slurp(models() / "a.gguf.part"), body_.substr(0, Held));
  EXPECT_FALSE(fs::exists(models() / "b.gguf.part"));

  auto const resumed = call("download_start", start_args("a", "/a.bin", "a.gguf", BodyBytes, {{"resume", true}}));
  ASSERT_TRUE(resumed.ok) << resumed.error;
  EXPECT_EQ(slurp(models() / "a.gguf"), body_);
}

// In the scripted clock, a 349 ms gap after an event brings no new event, while 350 ms brings one.
// Events fall at 0 (0 bytes), 350 (3000 bytes) and 700 (6000 bytes). The reading at 1049 is only
// 349 ms after 700, yet the list still ends with 7000 twice, the second matching the completed
// progress event checked below.
TEST_F(DownloaderTest, ProgressEventsArePacedByTheClock) {
  constexpr std::size_t Piece = 1000;
  constexpr std::size_t Pieces = 7;
  using std::chrono::milliseconds;
  // The instant read after opening the part file, then one after each piece.
  std::vector<milliseconds> const script{milliseconds{0},   milliseconds{100}, milliseconds{349},
                                         milliseconds{350}, milliseconds{500}, milliseconds{699},
                                         milliseconds{700}, milliseconds{1049}};
  // Counts clock readings, so the server can hold each piece until the downloader has read the
  // clock for the piece before it.
  struct Shared {
    std::mutex mutex;
    std::condition_variable read;
    std::size_t reads = 0;
  };
  auto shared = std::make_shared<Shared>();
  // Readings past the end of the script repeat its last value, 1049 ms.
  app_.downloads.clock = [shared, script] {
    std::lock_guard lock(shared->mutex);
    auto const at = script.at(std::min(shared->reads, script.size() - 1));
    ++shared->reads;
    shared->read.notify_all();
    return std::chrono::steady_clock::time_point{} + at;
  };
  // One piece on the wire per clock reading, so each reading follows exactly one piece.
  Resource paced{.body = body_.substr(0, Piece * Pieces), .piece_bytes = Piece};
  // Piece i is sent only after i + 1 readings. Reading 0, taken after the part file opens,
  // therefore precedes piece 0.
  paced.before_piece = [shared](std::size_t index) {
    std::unique_lock lock(shared->mutex);
    shared->read.wait_for(lock, HangGuard, [&] { return shared->reads > index; });
  };
  server_->add("/m.bin", paced);

  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 0));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(progress_.bytes_of("m"), (std::vector<std::uint64_t>{0, 3000, 6000, 7000, 7000}));
  EXPECT_EQ(progress_.events().back(), progress("m", 7000, 7000));
}

// An existing final file completes at once: no request, no event, and the stale part keeps its
// contents.
TEST_F(DownloaderTest, ExistingFinalFileCompletesAtOnce) {
  fs::create_directories(models());
  write_file(models() / "m.gguf", "abc");
  write_file(models() / "m.gguf.part", "part");
  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 1000));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, completed(models() / "m.gguf"));
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_TRUE(progress_.events().empty());
  EXPECT_EQ(slurp(models() / "m.gguf.part"), "part");
}

TEST_F(DownloaderTest, OnlyWebAddressesAreFetched) {
  fs::create_directories(root_ / "secret");
  write_file(root_ / "secret" / "key", "do not copy");
  // A local file, and a bare word that must not become a host name to look up.
  for (auto const& url : {"file://" + (root_ / "secret" / "key").string(), std::string("models")}) {
    SCOPED_TRACE(url);
    json args = start_args("m", "/", "m.gguf", 0);
    args["url"] = url;
    auto const outcome = call("download_start", args);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.starts_with("request failed: ")) << outcome.error;
    EXPECT_FALSE(fs::exists(models() / "m.gguf"));
    EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
    EXPECT_FALSE(running("m"));
  }
  EXPECT_NE(log_text().find("[download] m failed: request failed: "), std::string::npos);
}

// A regular file where the data directory belongs makes the models directory impossible to create.
// The error is returned, but, unlike a failed transfer, nothing is logged.
TEST_F(DownloaderTest, ModelsDirectoryThatCannotBeMadeFailsWithoutARecord) {
  fs::create_directories(root_);
  write_file(root_ / "data", "a file where the data directory should be");
  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", 0));
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.error.starts_with("cannot create models dir: ")) << outcome.error;
  EXPECT_EQ(log_text(), "");
}

// Servers that misbehave, and part files a killed host or another program
// left behind. None of them may corrupt a file or write outside the models
// directory; a kept part file must still be good to resume from.
struct HostileCase {
  // Becomes the test name suffix.
  std::string name;
  // What the loopback server serves at /m.bin for this case.
  Resource resource;
  std::optional<std::string> part_before;  // nullopt: none
  bool part_is_link = false;               // a link to a file outside instead
  json extra;                              // resume, sha256 ("body" for the body's digest)
  // The totalBytes the client sends.
  std::uint64_t total;
  std::string answer;                      // "completed", or the start of the error
  std::optional<std::string> part_after;   // nullopt: none
  // How many requests the server must have seen; 0 means an existing part was settled without
  // asking.
  std::size_t requests;
};

// Each hostile case gets a fresh fixture, server and models directory.
class HostileServer : public DownloaderTest, public ::testing::WithParamInterface<HostileCase> {};

// Built at namespace scope so the case table can use it. It uses the same seed and size as body_,
// which the test asserts first.
std::string const Body = pseudo_random_bytes(BodyBytes, 7);
std::string const Old(1000, 'x');

TEST_P(HostileServer, NeitherCorruptsNorEscapes) {
  auto const& c = GetParam();
  ASSERT_EQ(Body, body_);
  // A short silence limit for the cases where the server holds and sends nothing more.
  app_.downloads.limits.silence = std::chrono::milliseconds{300};
  fs::create_directories(models());
  auto const outside = root_ / "outside";
  write_file(outside, "not yours");
  // A link named as the part file that points at a file outside the models directory.
  if (c.part_is_link) fs::create_symlink(outside, models() / "m.gguf.part");
  if (c.part_before) write_file(models() / "m.gguf.part", *c.part_before);
  server_->add("/m.bin", c.resource);
  json extra = c.extra;
  // The word "body" in a case stands for the real digest of the body.
  if (extra.value("sha256", "") == "body") extra["sha256"] = sha256_hex(body_);

  auto const outcome = call("download_start", start_args("m", "/m.bin", "m.gguf", c.total, extra));
  // Released only after the call has answered, so a held case can end only through the silence
  // limit.
  server_->release("/m.bin");

  if (c.answer == "completed") {
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, completed(models() / "m.gguf"));
    EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  } else {
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.starts_with(c.answer)) << outcome.error;
    EXPECT_FALSE(fs::exists(models() / "m.gguf"));
  }
  // A failed start must leave the link itself in place. A successful one may replace it, which the
  // next branch then checks.
  if (c.part_is_link && !outcome.ok) {
    EXPECT_TRUE(fs::is_symlink(models() / "m.gguf.part"));  // left alone, not written through
  } else if (c.part_after) {
    EXPECT_EQ(slurp(models() / "m.gguf.part"), *c.part_after);
  } else {
    EXPECT_FALSE(fs::exists(models() / "m.gguf.part"));
  }
  // Whatever happened, the file outside the models directory still holds its original text.
  EXPECT_EQ(slurp(outside), "not yours");
  EXPECT_EQ(server_->requests().size(), c.requests);
  EXPECT_FALSE(running("m"));
}

json const Resume{{"resume", true}};
json const ResumeChecked{{"resume", true}, {"sha256", "body"}};

// RangeFromAnotherOffset: a 1000-byte part gets a range from byte 0, and the part is kept
// unchanged. BodyBeyondTheExpectedLength: with no Content-Length and a client total of 40000,
// writing stops at 40000 bytes, which stay in the part. A full-length part with a sha256 is
// verified without any request; without one, a 416 confirms it, even for total 0. A part longer
// than the file gets a 416 and is kept.
INSTANTIATE_TEST_SUITE_P(
    Faults, HostileServer,
    ::testing::Values(
        HostileCase{"RangeFromAnotherOffset", {.body = Body, .ranges_from = 0}, Old, false, Resume, BodyBytes,
                    "server sent a range from byte 0 instead of 1000", Old, 1},
        HostileCase{"BodyBeyondTheExpectedLength", {.body = Body, .content_length = false}, std::nullopt, false,
                    json::object(), 40000, "stream error: the server sent more than the expected 40000 bytes",
                    Body.substr(0, 40000), 1},
        HostileCase{"CompletePartIsCheckedWithoutAsking", {.body = Body}, Body, false, ResumeChecked, BodyBytes,
                    "completed", std::nullopt, 0},
        HostileCase{"CompletePartConfirmedByA416", {.body = Body}, Body, false, Resume, BodyBytes, "completed",
                    std::nullopt, 1},
        HostileCase{"CompletePartOfUnknownLengthConfirmedByA416", {.body = Body}, Body, false, Resume, 0,
                    "completed", std::nullopt, 1},
        HostileCase{"CompletePartWithTheWrongBytes", {.body = Body}, std::string(BodyBytes, 'w'), false, ResumeChecked,
                    BodyBytes, "integrity check failed: ", std::nullopt, 0},
        HostileCase{"PartLongerThanTheFile", {.body = Body}, Body + "extra", false, Resume, 0,
                    "server returned HTTP 416", Body + "extra", 1},
        HostileCase{"SilentBeforeTheHead", {.body = Body, .hold_head = true}, Old, false, Resume, BodyBytes,
                    "request failed: no answer from the server within 1 s", Old, 1},
        HostileCase{"SilentWithinTheBody", {.body = Body, .hold_after = 20000}, std::nullopt, false, json::object(),
                    BodyBytes, "stream error: no data from the server for 1 s", Body.substr(0, 20000), 1},
        HostileCase{"LinkAsThePartToResume", {.body = Body}, std::nullopt, true, Resume, BodyBytes,
                    "cannot create partial file: ", std::nullopt, 1},
        HostileCase{"LinkAsThePartToReplace", {.body = Body}, std::nullopt, true, json::object(), BodyBytes,
                    "completed", std::nullopt, 1}),
    [](auto const& info) { return info.param.name; });

// The server holds before sending its head. Pausing keeps the 1000-byte part, cancelling deletes
// it, and in both cases the model leaves the running set.
TEST_F(DownloaderTest, PauseAndCancelReachATransferStillWaitingForItsHead) {
  struct Case {
    char const* request;
    json answer;
    bool part_kept;
  };
  for (auto const& c : {Case{"download_pause", json{{"kind", "paused"}}, true},
                        Case{"download_cancel", json{{"kind", "cancelled"}}, false}}) {
    SCOPED_TRACE(c.request);
    fs::create_directories(models());
    write_file(models() / "m.gguf.part", Old);
    // A new server for each round. Replacing the pointer destroys the previous server, which ends
    // any connection it still held.
    server_ = std::make_unique<LoopbackHttpServer>();
    server_->add("/m.bin", {.body = body_, .hold_head = true});
    auto transfer = call_async("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes, Resume));
    // Waits until the request has arrived, so the pause or cancel reaches a transfer still waiting
    // for the head.
    ASSERT_TRUE(test::eventually([&] { return server_->requests().size() == 1; }));

    call(c.request, {{"modelId", "m"}, {"fileName", "m.gguf"}});
    auto const outcome = wait(transfer);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, c.answer);
    EXPECT_EQ(fs::exists(models() / "m.gguf.part"), c.part_kept);
    EXPECT_FALSE(running("m"));
  }
  // Nothing of the stopped transfers stands in the way of a new one.
  server_->add("/m.bin", {.body = body_});
  auto const fresh = call("download_start", start_args("m", "/m.bin", "m.gguf", BodyBytes));
  ASSERT_TRUE(fresh.ok) << fresh.error;
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
}

// Model b names the same file that a is writing. b is refused with "download already running into
// m.gguf", even with resume, and sends no request. Once a finishes, b's start succeeds.
TEST_F(DownloaderTest, TwoModelIdsCannotWriteOnePartFile) {
  constexpr std::size_t Held = 10000;
  app_.downloads.clock = [t = std::chrono::steady_clock::time_point{}]() mutable { return t += std::chrono::hours{1}; };
  server_->add("/m.bin", {.body = body_, .hold_after = Held});
  auto first = call_async("download_start", start_args("a", "/m.bin", "m.gguf", BodyBytes));
  ASSERT_TRUE(progress_.wait_for("a", Held));

  auto const second = call("download_start", start_args("b", "/m.bin", "m.gguf", BodyBytes, Resume));
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.error, "download already running into m.gguf");
  EXPECT_EQ(server_->requests().size(), 1u);

  server_->release("/m.bin");
  ASSERT_TRUE(wait(first).ok);
  EXPECT_EQ(slurp(models() / "m.gguf"), body_);
  EXPECT_TRUE(call("download_start", start_args("b", "/m.bin", "m.gguf", BodyBytes)).ok);
}

// A disk state for download_status: sizes of the final and part files (nullopt means absent), the
// totalBytes sent, and the expected answer.
struct StatusCase {
  std::string name;
  std::optional<std::size_t> final_size;
  std::optional<std::size_t> part_size;
  std::uint64_t total;
  json expected;
};

class DownloadStatus : public DownloaderTest, public ::testing::WithParamInterface<StatusCase> {};

// Only the files are prepared; no server request is involved, since status reads what is on disk.
TEST_P(DownloadStatus, ReportsWhatIsOnDisk) {
  auto const& c = GetParam();
  fs::create_directories(models());
  if (c.final_size) write_file(models() / "m.gguf", std::string(*c.final_size, 'f'));
  if (c.part_size) write_file(models() / "m.gguf.part", std::string(*c.part_size, 'p'));
  auto const outcome = call("download_status", {{"fileName", "m.gguf"}, {"totalBytes", c.total}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, c.expected);
}

// The answer download_status gives.
json status(char const* state, std::uint64_t written, std::uint64_t total) {
  return json{{"status", state}, {"bytes_written", written}, {"total_bytes", total}};
}

constexpr auto MaxU64 = std::numeric_limits<std::uint64_t>::max();

// These cases put the line at four fifths: 800 of 1000 counts as installed, while 799 alone counts
// as idle. An installed file reports its own size as both written and total, for example 5000 for
// a 5000-byte file against 1000. A short final file plus a part reports paused with the part's
// size. Total 0 makes an empty file installed, and a 1-byte file against MaxU64 is idle.
INSTANTIATE_TEST_SUITE_P(
    Threshold, DownloadStatus,
    ::testing::Values(StatusCase{"AtFourFifths", 800, std::nullopt, 1000, status("installed", 800, 800)},
                      StatusCase{"JustUnder", 799, std::nullopt, 1000, status("idle", 0, 1000)},
                      StatusCase{"ShortFinalWithPart", 799, 50, 1000, status("paused", 50, 1000)},
                      StatusCase{"LargerThanExpected", 5000, 50, 1000, status("installed", 5000, 5000)},
                      StatusCase{"EmptyForZero", 0, std::nullopt, 0, status("installed", 0, 0)},
                      StatusCase{"OneOfOne", 1, std::nullopt, 1, status("installed", 1, 1)},
                      StatusCase{"HugeTotal", 1, std::nullopt, MaxU64, status("idle", 0, MaxU64)},
                      StatusCase{"PartOnly", std::nullopt, 0, 1000, status("paused", 0, 1000)},
                      StatusCase{"Nothing", std::nullopt, std::nullopt, 5, status("idle", 0, 5)}),
    [](auto const& info) { return info.param.name; });

// A directory at the final path is not taken for a file, so the status is idle with 0 bytes.
TEST_F(DownloaderTest, StatusIgnoresADirectoryInPlaceOfTheFile) {
  fs::create_directories(models() / "m.gguf");
  auto const outcome = call("download_status", {{"fileName", "m.gguf"}, {"totalBytes", 0}});
  EXPECT_EQ(outcome.value, status("idle", 0, 0));
}

// Lists every entry below root as a relative path, with ":" and the contents for a regular file or
// "/" for a directory. The list is sorted so two snapshots compare equal regardless of iteration
// order.
std::vector<std::string> tree(fs::path const& root) {
  std::vector<std::string> out;
  for (auto const& e : fs::recursive_directory_iterator(root)) {
    out.push_back(fs::relative(e.path(), root).string() + (e.is_regular_file() ? ":" + slurp(e.path()) : "/"));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The victim files sit exactly where a name climbing out of the models directory would land, so
// any write through such a name would change the tree snapshot.
TEST_F(DownloaderTest, UnsafeFileNamesAreRefusedBeforeAnyFileIsTouched) {
  // Files a climbing name would reach from the models directory.
  fs::create_directories(root_ / "data");
  write_file(root_ / "data" / "x", "victim");
  write_file(root_ / "data" / "x.part", "victim part");
  write_file(root_ / "a", "a");
  server_->add("/m.bin", {.body = body_});
  auto const before = tree(root_);

  // Covers empty, ".", "..", a climbing name, both slash kinds, an absolute path, and an embedded
  // NUL. std::string("x\0y", 3) keeps the NUL, which a plain literal would end at.
  std::vector<std::string> const names{"", ".", "..", "../x", "a/b", "a\\b", "/abs", std::string("x\0y", 3)};
  for (auto const& name : names) {
    SCOPED_TRACE("file name \"" + name + "\"");
    std::string const expected = "invalid file name: " + name;
    EXPECT_EQ(call("download_start", start_args("m", "/m.bin", name, 0)).error, expected);
    EXPECT_EQ(call("download_start", start_args("m", "/m.bin", name, 0, {{"resume", true}})).error, expected);
    EXPECT_EQ(call("download_remove", {{"fileName", name}}).error, expected);
    EXPECT_EQ(call("download_status", {{"fileName", name}, {"totalBytes", 0}}).error, expected);
    EXPECT_EQ(call("download_cancel", {{"modelId", "m"}, {"fileName", name}}).error, expected);
  }
  // All five commands refused each name with the same "invalid file name: " text. The tree is
  // unchanged, the models directory was never created, no request was sent, and nothing was
  // logged.
  EXPECT_EQ(tree(root_), before);
  EXPECT_FALSE(fs::exists(models()));
  EXPECT_FALSE(fs::exists("/abs"));
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(log_text(), "");
}

}  // namespace
}  // namespace quorble
