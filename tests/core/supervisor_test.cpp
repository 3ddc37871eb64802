/*
 * Tests the supervisor that starts, replaces, stops and reports on the local model server, here a
 * fake child program linked in as the sidecar. The fixture gives each start its actions through an
 * ".actions" file beside the link and reads each start's arguments back from an ".args" file of
 * JSON lines. The logger writes to a temporary file with a fixed clock, so log lines are matched
 * exactly. A replaceable launch hook lets tests hold a start just before it launches, to overlap
 * it with another start or a stop. TearDown shuts the server down and checks that every process
 * started has been reaped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/process_probes.h"
#include "app/app.h"
#include "llm/supervisor.h"
#include "lib/utf8_text.h"
#include "support/test_files.h"

namespace quorble::llm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A path given at build time through the QUORBLE_FAKE_CHILD macro.
fs::path const FakeChild = QUORBLE_FAKE_CHILD;

using test::dead;
using test::eventually;
using test::GiveUpAfter;
using test::reaped;

// The bytes every invalid input sequence turns into when text is decoded lossily.
std::string const Replacement = "\xEF\xBF\xBD";
// The status with no server: running false and every other field null.
std::string const Idle = R"({"running":false,"port":null,"model_id":null,"ctx":null,"memory_bytes":null})";
std::string const LogPrefix = "[2025-01-31][08:05:09][quorble_desktop_lib::llm]";

// A fixed clock, so the time part of LogPrefix matches every log line the test reads.
std::chrono::system_clock::time_point fixed_time() {
  using namespace std::chrono;
  return sys_days{year{2025} / January / 31} + 8h + 5min + 9s;
}

// An application without a window whose llama-server is the fake child,
// started from a sidecar directory of its own. The data directory's name is
// not valid UTF-8, so every path the supervisor reports shows how it is
// turned into text.
class SupervisorTest : public ::testing::Test {
 protected:
  SupervisorTest()
      : root_(test::make_temp_dir("quorble-llm")),
        console_(std::tmpfile()),
        logger_(log::Config{log::Level::Info, {}, console_.get(), fixed_time}),
        app_(logger_, AppDirs{root_ / "data \xff", root_ / "logs"}) {
    // Both directories must exist before the symlink and the model file can be created in them.
    fs::create_directories(app_.dirs.models());
    fs::create_directories(bin());
    // set_actions and recorded_args use files named after this link's path.
    fs::create_symlink(FakeChild, server());
    std::ofstream(app_.dirs.models() / "m.gguf") << "weights";
    // Points the supervisor at bin(), so it runs the link rather than any installed server.
    app_.sidecar_dir = bin();
    // The default action list is the single "hang"; tests needing other behaviour rewrite it
    // before starting.
    set_actions({"hang"});
  }

  ~SupervisorTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // TearDown runs before the destructor, so servers are stopped while root_ and the log file still
  // exist.
  void TearDown() override {
    // Every server this test started must be gone once it is stopped.
    shutdown_server(app_.llm, logger_);
    // Each pid, including servers later replaced, is polled until the process has been collected.
    for (auto const pid : started_) EXPECT_TRUE(eventually([&] { return reaped(pid); })) << pid;
  }

  fs::path bin() const { return root_ / "bin"; }
  fs::path server() const { return bin() / "llama-server"; }
  // What the supervisor writes for the models directory.
  std::string models_text() const { return root_.string() + "/data " + Replacement + "/local-models"; }

  void set_actions(std::vector<std::string> const& actions) {
    // Truncating replaces the whole list, so each call sets the actions for the starts that
    // follow.
    std::ofstream out(server().string() + ".actions", std::ios::trunc);
    for (auto const& a : actions) out << a << '\n';
  }

  Result<json> start(json const& args) {
    auto r = llm::start(app_.llm_context(), args);
    // Records the pid of every successful start for TearDown's check.
    if (r) started_.push_back(r.value().at("pid").get<std::int64_t>());
    return r;
  }

  json start_ok(std::string const& model_id, json extra = json::object()) {
    json args = {{"modelId", model_id}, {"modelPath", "m.gguf"}};
    // update lets a case add or override fields such as port, ctx or nGpuLayers.
    args.update(extra);
    auto r = start(args);
    EXPECT_TRUE(r) << r.error().message;
    return r ? r.value() : json();
  }

  // The argument lists of every start of the fake server so far.
  std::vector<std::vector<std::string>> recorded_args() const {
    std::vector<std::vector<std::string>> all;
    std::ifstream in(server().string() + ".args");
    // Each line is parsed as a JSON array of strings, one line per start.
    for (std::string line; std::getline(in, line);) all.push_back(json::parse(line).get<std::vector<std::string>>());
    return all;
  }

  std::vector<std::string> args_of_start(std::size_t n) const {
    // The record may appear after start() has answered, so this waits for the nth line; n counts
    // from 1.
    EXPECT_TRUE(eventually([&] { return recorded_args().size() >= n; }));
    auto const all = recorded_args();
    // Gives an empty list if the line never appeared, so the comparison fails instead of indexing
    // out of range.
    return all.size() >= n ? all[n - 1] : std::vector<std::string>{};
  }

  std::vector<std::string> log_lines() const {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    // pread at explicit offsets reads the whole file from its start without moving the stream
    // position the logger writes at.
    for (ssize_t n; (n = ::pread(fileno(console_.get()), buffer, sizeof buffer, at)) > 0; at += n) {
      text.append(buffer, n);
    }
    std::vector<std::string> lines;
    // A last line without a newline is left out, so only completed log lines are matched.
    for (std::size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      lines.push_back(text.substr(start, nl - start));
    }
    return lines;
  }

  bool logged(std::string const& line) const {
    auto const lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  bool eventually_logged(std::string const& line) const {
    // Output readers log from their own threads, so a line may appear some time after the call
    // that caused it.
    return eventually([&] { return logged(line); });
  }

  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  fs::path root_;
  // Outlives the application, whose output readers may still be logging.
  std::unique_ptr<std::FILE, FileCloser> console_;
  log::Logger logger_;
  App app_;
  // Pids of every start made through start(), checked in TearDown.
  std::vector<std::int64_t> started_;
};

struct ArgsCase {
  std::string name;
  json extra;
  // After "--model" and the path; "{port}" stands for the port picked.
  std::vector<std::string> rest;
};

void PrintTo(ArgsCase const& c, std::ostream* os) { *os << c.name; }

// Keeps SupervisorTest's fixture while taking parameters through WithParamInterface.
class ServerArguments : public SupervisorTest, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(ServerArguments, AreExactlyTheDocumentedList) {
  auto const answer = start_ok("m1", GetParam().extra);
  auto const port = answer.at("port").get<int>();
  auto const args = args_of_start(1);

  std::vector<std::string> expected{"--model", models_text() + "/m.gguf"};
  // "{port}" becomes the port the start answered, since that port is picked when none or zero is
  // given.
  for (auto const& a : GetParam().rest) expected.push_back(a == "{port}" ? std::to_string(port) : a);
  EXPECT_EQ(args, expected);
  EXPECT_NE(port, 0);
  // The answer holds port, pid and model_id, in that order and nothing else.
  EXPECT_EQ(answer.dump(), R"({"port":)" + std::to_string(port) + R"(,"pid":)" + std::to_string(started_.at(0)) +
                               R"(,"model_id":"m1"})");
}

// ctx defaults to 4096, and an explicit 0 is passed as is. "--n-gpu-layers" appears only when
// nGpuLayers is given, even as 0. 4294967295, the largest 32-bit unsigned value, is written out in
// full.
INSTANTIATE_TEST_SUITE_P(
    Supervisor, ServerArguments,
    ::testing::Values(
        ArgsCase{"Defaults", json::object(), {"--host", "127.0.0.1", "--port", "{port}", "--ctx-size", "4096"}},
        ArgsCase{"PortZeroPicksOne", {{"port", 0}}, {"--host", "127.0.0.1", "--port", "{port}", "--ctx-size", "4096"}},
        // Not checked for being free: the server reports it if it cannot bind.
        ArgsCase{"PortGiven", {{"port", 8080}}, {"--host", "127.0.0.1", "--port", "8080", "--ctx-size", "4096"}},
        ArgsCase{"ContextZero", {{"ctx", 0}}, {"--host", "127.0.0.1", "--port", "{port}", "--ctx-size", "0"}},
        ArgsCase{"GpuLayersZero",
                 {{"nGpuLayers", 0}},
                 {"--host", "127.0.0.1", "--port", "{port}", "--ctx-size", "4096", "--n-gpu-layers", "0"}},
        ArgsCase{"AllGiven",
                 {{"port", 65535}, {"ctx", 4294967295u}, {"nGpuLayers", 33}},
                 {"--host", "127.0.0.1", "--port", "65535", "--ctx-size", "4294967295", "--n-gpu-layers", "33"}}),
    [](auto const& info) { return info.param.name; });

struct PathCase {
  std::string name;
  // "{root}": the temporary root, "{models}": the models directory as text.
  std::string model_path;
  std::string model_arg;  // empty: the start fails
  std::string error;
};

void PrintTo(PathCase const& c, std::ostream* os) { *os << c.name; }

// Replaces every occurrence of key, resuming the search after the inserted value so a value is
// never expanded again; expand("{root}/x", "{root}", "/r") gives "/r/x".
std::string expand(std::string text, std::string const& key, std::string const& value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

class ModelPaths : public SupervisorTest, public ::testing::WithParamInterface<PathCase> {
 protected:
  std::string fill(std::string const& text) const {
    return expand(expand(text, "{root}", root_.string()), "{models}", models_text());
  }
};

TEST_P(ModelPaths, ResolveAgainstTheModelsDirectory) {
  auto const& c = GetParam();
  fs::create_directories(app_.dirs.models() / "sub");
  // A model file outside the models directory, for the absolute path cases.
  std::ofstream(root_ / "elsewhere.gguf") << "weights";
  // A start that fails must not leave the earlier server running.
  auto const earlier = start_ok("earlier");
  // Waiting here makes the case's own start the second line of the record.
  args_of_start(1);  // its arguments come first in the record

  auto const r = start({{"modelId", "m1"}, {"modelPath", fill(c.model_path)}});
  if (c.model_arg.empty()) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, fill(c.error));
    // A failed start leaves the supervisor idle, with the earlier server gone as well.
    EXPECT_EQ(status(app_.llm).dump(), Idle);
    EXPECT_TRUE(eventually([&] { return reaped(earlier.at("pid").get<std::int64_t>()); }));
  } else {
    ASSERT_TRUE(r) << r.error().message;
    // Index 1 is the model path, right after "--model".
    EXPECT_EQ(args_of_start(2).at(1), fill(c.model_arg));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Supervisor, ModelPaths,
    ::testing::Values(PathCase{"BareName", "m.gguf", "{models}/m.gguf", ""},
                      // Nothing is normalised: the system resolves the path as given.
                      PathCase{"FurtherComponents", "sub/../m.gguf", "{models}/sub/../m.gguf", ""},
                      PathCase{"Absolute", "{root}/elsewhere.gguf", "{root}/elsewhere.gguf", ""},
                      // The models directory itself exists, so it passes.
                      PathCase{"Empty", "", "{models}/", ""},
                      PathCase{"Missing", "nope.gguf", "", "model file not found: {models}/nope.gguf"},
                      PathCase{"MissingAbsolute", "{root}/nope.gguf", "", "model file not found: {root}/nope.gguf"}),
    [](auto const& info) { return info.param.name; });

TEST_F(SupervisorTest, StartingAnotherModelReplacesTheRunningServer) {
  auto const a = start_ok("a");
  auto const b = start_ok("b");
  auto const pid_a = a.at("pid").get<std::int64_t>();
  auto const pid_b = b.at("pid").get<std::int64_t>();
  // The replaced server is killed and reaped, and its kill is logged with its pid.
  EXPECT_TRUE(eventually([&] { return reaped(pid_a); }));
  EXPECT_TRUE(logged(LogPrefix + "[INFO] [llm] killed sidecar pid=" + std::to_string(pid_a)));
  auto const now = status(app_.llm);
  EXPECT_EQ(now.at("port"), b.at("port"));
  EXPECT_EQ(now.at("model_id"), "b");

  // The same model again is a fresh server, not the old one kept.
  auto const b_again = start_ok("b");
  auto const pid_b_again = b_again.at("pid").get<std::int64_t>();
  EXPECT_NE(pid_b_again, pid_b);
  EXPECT_TRUE(eventually([&] { return reaped(pid_b); }));
  EXPECT_FALSE(reaped(pid_b_again));
}

TEST_F(SupervisorTest, OverlappingStartsLeaveOnlyTheLastRecordedServerRunning) {
  // The first start is held just before it launches, until a second start
  // has launched and recorded its server.
  std::promise<void> second_recorded;
  std::shared_future<void> const go_on = second_recorded.get_future().share();
  std::atomic<int> launches{0};
  // Only the first call, where launches was 0, blocks until released; any later call launches at
  // once.
  app_.llm.launch = [&](fs::path const& program, std::vector<std::string> const& args) {
    if (launches++ == 0) go_on.wait();
    return platform::spawn(program, args);
  };

  auto first = std::async(std::launch::async, [&] {
    return llm::start(app_.llm_context(), {{"modelId", "a"}, {"modelPath", "m.gguf"}});
  });
  // Waits until the first start is inside launch, so the second start runs while it is held.
  ASSERT_TRUE(eventually([&] { return launches.load() == 1; }));
  auto const second = start_ok("b");
  second_recorded.set_value();
  auto const first_answer = first.get();
  ASSERT_TRUE(first_answer) << first_answer.error().message;
  // Added by hand because the first start did not go through the fixture's start().
  started_.push_back(first_answer.value().at("pid").get<std::int64_t>());

  auto const pid_b = second.at("pid").get<std::int64_t>();
  // The second server, though recorded first, is killed once the first start records its own, so
  // the supervisor ends on model "a" with that server alive.
  EXPECT_TRUE(eventually([&] { return reaped(pid_b); }));
  EXPECT_TRUE(logged(LogPrefix + "[INFO] [llm] killed sidecar pid=" + std::to_string(pid_b)));
  EXPECT_EQ(status(app_.llm).at("model_id"), "a");
  EXPECT_FALSE(reaped(started_.back()));
}

TEST_F(SupervisorTest, AStopWhileAServerStartsLeavesNothingRunning) {
  // The start is held just before it launches, until the stop has answered.
  std::promise<void> stopped;
  std::shared_future<void> const go_on = stopped.get_future().share();
  std::atomic<bool> launching{false};
  std::atomic<std::int64_t> launched_pid{0};
  // Signals that the start has reached launch, waits for the stop to answer, then keeps the
  // spawned pid so the test can check that process is reaped.
  app_.llm.launch = [&](fs::path const& program, std::vector<std::string> const& args) {
    launching = true;
    go_on.wait();
    auto spawned = platform::spawn(program, args);
    if (spawned) launched_pid = spawned.value().child.pid();
    return spawned;
  };

  auto starting = std::async(std::launch::async, [&] {
    return llm::start(app_.llm_context(), {{"modelId", "a"}, {"modelPath", "m.gguf"}});
  });
  ASSERT_TRUE(eventually([&] { return launching.load(); }));
  // The stop succeeds while nothing is recorded yet.
  ASSERT_TRUE(stop(app_.llm_context()));
  stopped.set_value();
  auto const answer = starting.get();

  ASSERT_FALSE(answer);
  // The start sees the stop after launching, kills the process it launched and fails with this
  // message.
  EXPECT_EQ(answer.error().message, "llama-server start cancelled: stopped while starting");
  ASSERT_NE(launched_pid.load(), 0);
  EXPECT_TRUE(eventually([&] { return reaped(launched_pid.load()); }));
  EXPECT_EQ(status(app_.llm).dump(), Idle);
  // A later start is not affected by the stop that came before it.
  start_ok("b");
  EXPECT_TRUE(status(app_.llm).at("running").get<bool>());
}

TEST_F(SupervisorTest, StatusStillNamesAServerThatEndedByItself) {
  set_actions({"exit:3"});
  auto const answer = start_ok("m1");
  // An exit by itself with code 3 is logged in this form.
  ASSERT_TRUE(eventually_logged(LogPrefix + "[WARN] [llm] sidecar terminated code=Some(3) signal=None"));
  // Its memory is no longer read: the process id may already be another program's.
  ASSERT_TRUE(eventually([&] { return status(app_.llm).at("memory_bytes").is_null(); }));
  // running, port, model_id and ctx remain after the exit; only memory_bytes is cleared.
  EXPECT_EQ(status(app_.llm).dump(), R"({"running":true,"port":)" + std::to_string(answer.at("port").get<int>()) +
                                         R"(,"model_id":"m1","ctx":4096,"memory_bytes":null})");
}

TEST_F(SupervisorTest, StatusTellsTheContextAndTheMemoryOfTheRunningServer) {
  auto const answer = start_ok("m1", {{"ctx", 2048}});
  auto const now = status(app_.llm);
  EXPECT_EQ(now.at("ctx"), 2048);
  // The fake server is this test's own program: it holds some memory, far less than a model.
  ASSERT_TRUE(now.at("memory_bytes").is_number_unsigned()) << now.dump();
  EXPECT_GT(now.at("memory_bytes").get<std::uint64_t>(), 0U);
  // Under 1 GiB, that is 1 << 30 bytes.
  EXPECT_LT(now.at("memory_bytes").get<std::uint64_t>(), std::uint64_t{1} << 30);
}

TEST_F(SupervisorTest, StopKillsTheServerAndIsFineWithoutOne) {
  auto const none = stop(app_.llm_context());
  ASSERT_TRUE(none);
  // stop answers null both with and without a server.
  EXPECT_TRUE(none.value().is_null());

  auto const pid = start_ok("m1").at("pid").get<std::int64_t>();
  auto const stopped = stop(app_.llm_context());
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped.value().is_null());
  EXPECT_EQ(status(app_.llm).dump(), Idle);
  EXPECT_TRUE(eventually([&] { return reaped(pid); }));
  // The stopped server ends by signal 9, SIGKILL.
  EXPECT_TRUE(eventually_logged(LogPrefix + "[WARN] [llm] sidecar terminated code=None signal=Some(9)"));
  auto const lines = log_lines();
  auto const killed = LogPrefix + "[INFO] [llm] killed sidecar pid=" + std::to_string(pid);
  // The kill is logged exactly once for one stop.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), killed), 1);
}

TEST_F(SupervisorTest, ShutdownLeavesNoProcessBehind) {
  auto const pid_file = root_ / "grandchild";
  // The grandchild's pid is read from pid_file once it exists; dead() rather than reaped() is
  // checked for it, since it is not this test's child.
  set_actions({"ignore-term", "grandchild:" + pid_file.string(), "hang"});
  auto const pid = start_ok("m1").at("pid").get<std::int64_t>();
  ASSERT_TRUE(eventually([&] { return fs::exists(pid_file); }));
  std::int64_t grandchild = 0;
  std::ifstream(pid_file) >> grandchild;

  shutdown_server(app_.llm, logger_);
  EXPECT_TRUE(eventually([&] { return reaped(pid); }));
  EXPECT_TRUE(eventually([&] { return dead(grandchild); }));
  // A kill at shutdown is logged with " on app exit" appended.
  EXPECT_TRUE(logged(LogPrefix + "[INFO] [llm] killed sidecar pid=" + std::to_string(pid) + " on app exit"));
  EXPECT_FALSE(status(app_.llm).at("running").get<bool>());
}

TEST_F(SupervisorTest, ServerOutputIsLoggedAsTrimmedText) {
  // The expected lines show the decoding: trailing blanks, tabs, a carriage return and a trailing
  // wide space are trimmed while a leading one stays, invalid bytes become Replacement, and the
  // last line, raw without a newline, is still logged.
  set_actions({R"(out:hello \t)", R"(err:warn\xff\xfe end  )", R"(out:crlf\r)", R"(out:\xe2\x80\x83wide\xe2\x80\x83)",
               R"(out-raw:last  )", "exit:0"});
  auto const answer = start_ok("m1");
  ASSERT_TRUE(eventually_logged(LogPrefix + "[WARN] [llm] sidecar terminated code=Some(0) signal=None"));

  auto const info = LogPrefix + "[INFO] ";
  std::vector<std::string> server_lines;
  for (auto const& line : log_lines()) {
    // Drops the INFO prefix so only the server's own tagged lines are compared.
    if (line.starts_with(info + "[llama-server] ")) server_lines.push_back(line.substr(info.size()));
  }
  // Stdout lines in their order, the stderr line somewhere among them.
  auto const stderr_line = "[llama-server] warn" + Replacement + Replacement + " end";
  // Stdout and stderr are read separately, so the stderr line's place among the stdout lines is
  // not fixed.
  auto const at = std::find(server_lines.begin(), server_lines.end(), stderr_line);
  ASSERT_NE(at, server_lines.end());
  server_lines.erase(at);
  EXPECT_EQ(server_lines, (std::vector<std::string>{"[llama-server] hello", "[llama-server] crlf",
                                                    "[llama-server] \xe2\x80\x83wide", "[llama-server] last"}));
  // The start itself is logged with pid, port, model and ctx.
  EXPECT_TRUE(logged(info + "[llm] started sidecar pid=" + std::to_string(answer.at("pid").get<int>()) +
                     " port=" + std::to_string(answer.at("port").get<int>()) + " model=m1 ctx=4096"));
}

struct TextCase {
  std::string name;
  std::string bytes;
  std::string lossy;
  std::string trimmed;
};

// Also prints the bytes, escaped, since the cases are about byte sequences.
void PrintTo(TextCase const& c, std::ostream* os) { *os << c.name << " " << ::testing::PrintToString(c.bytes); }

class ServerText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ServerText, IsValidUtf8WithoutTrailingSpace) {
  auto const lossy = lossy_utf8(GetParam().bytes);
  EXPECT_EQ(lossy, GetParam().lossy);
  // trim_end also removes trailing non-ASCII spaces, as the TrailingSpaces case shows, but not
  // Replacement.
  EXPECT_EQ(trim_end(lossy), GetParam().trimmed);
}

// n copies of Replacement, for the expected lossy text.
std::string fffd(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Replacement;
  return s;
}

// Each maximal invalid sequence becomes one U+FFFD, as browsers decode.
INSTANTIATE_TEST_SUITE_P(
    Supervisor, ServerText,
    ::testing::Values(TextCase{"Valid", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80",
                               "caf\xC3\xA9 \xF0\x9F\x98\x80"},
                      TextCase{"CutSequence", "cut \xE2\x82", "cut " + fffd(1), "cut " + fffd(1)},
                      TextCase{"CutThenAscii", "\xE2\x82(", fffd(1) + "(", fffd(1) + "("},
                      TextCase{"OverlongTwoBytes", "overlong \xC0\xAF", "overlong " + fffd(2), "overlong " + fffd(2)},
                      TextCase{"OverlongThreeBytes", "overlong \xE0\x80\xAF", "overlong " + fffd(3), "overlong " + fffd(3)},
                      TextCase{"Surrogate", "surrogate \xED\xA0\x80", "surrogate " + fffd(3), "surrogate " + fffd(3)},
                      TextCase{"AboveUnicode", "too big \xF4\x90\x80\x80", "too big " + fffd(4), "too big " + fffd(4)},
                      TextCase{"TrailingSpaces", "spaces \t\r\n\xC2\xA0\xE3\x80\x80", "spaces \t\r\n\xC2\xA0\xE3\x80\x80",
                               "spaces"},
                      TextCase{"OnlySpaces", "  ", "  ", ""}),
    [](auto const& info) { return info.param.name; });

struct SidecarCase {
  std::string name;
  std::optional<std::string> content;  // none: no file
  fs::perms mode;
  std::string error;  // "{server}": the sidecar's path
};

void PrintTo(SidecarCase const& c, std::ostream* os) { *os << c.name; }

class SidecarProblems : public SupervisorTest, public ::testing::WithParamInterface<SidecarCase> {};

// The earlier server is stopped before the sidecar problem is found, so a failed start never
// leaves the old model running.
TEST_P(SidecarProblems, FailTheStartAfterStoppingTheRunningServer) {
  auto const& c = GetParam();
  auto const earlier = start_ok("earlier").at("pid").get<std::int64_t>();
  // Removing the link lets each case put its own file, or none, in its place.
  fs::remove(server());
  if (c.content) {
    std::ofstream(server()) << *c.content;
    fs::permissions(server(), c.mode);
  }

  auto const r = start({{"modelId", "m1"}, {"modelPath", "m.gguf"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, expand(c.error, "{server}", server().string()));
  EXPECT_FALSE(status(app_.llm).at("running").get<bool>());
  EXPECT_TRUE(eventually([&] { return reaped(earlier); }));
}

// A missing or non-executable file is reported as not found with the system's reason; an
// executable file that is not a program fails only when spawned, with the exec error.
INSTANTIATE_TEST_SUITE_P(
    Supervisor, SidecarProblems,
    ::testing::Values(
        SidecarCase{"Missing", std::nullopt, fs::perms::none,
                    "llama-server sidecar not found: {server}: No such file or directory"},
        SidecarCase{"NotExecutable", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write,
                    "llama-server sidecar not found: {server}: Permission denied"},
        SidecarCase{"NotAProgram", "\x7f" "ELF but not really", fs::perms::owner_all,
                    "failed to spawn llama-server: Exec format error"}),
    [](auto const& info) { return info.param.name; });

}  // namespace
}  // namespace quorble::llm
