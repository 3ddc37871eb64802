/*
 * Tests spawn, Child and ChildEvents by running the FakeChild program with action strings as its
 * arguments. Each test then checks the events, exit status and process state that follow. drain
 * reads a stream to its end and checks that exactly one Terminated event comes last. wait_ready
 * syncs with a child that prints "ready" before it is killed. The dead, reaped and eventually
 * probes watch processes from outside. Parameterized cases cover exit codes and signals, and the
 * errors spawn and find_sidecar give for unusable program paths.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_probes.h"
#include "platform/child_process.h"
#include "support/test_files.h"

namespace quorble::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path const FakeChild = QUORBLE_FAKE_CHILD;

using test::dead;
using test::eventually;
using test::GiveUpAfter;
using test::reaped;

// Owns a fresh temporary directory and removes it with all its contents on destruction. The
// error_code overload keeps the destructor from throwing. Copying is deleted so two owners cannot
// remove one tree.
class TempDir {
 public:
  TempDir() : path_(test::make_temp_dir("quorble-child")) {}
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(TempDir const&) = delete;
  TempDir& operator=(TempDir const&) = delete;
  [[nodiscard]] fs::path const& path() const { return path_; }

 private:
  fs::path path_;
};

std::int64_t read_pid(fs::path const& file) {
  std::int64_t pid = 0;
  // EXPECT rather than ASSERT: if the file never appears, the failure is recorded and 0 is
  // returned.
  EXPECT_TRUE(eventually([&] { return fs::exists(file); }));
  std::ifstream(file) >> pid;
  return pid;
}

struct Collected {
  std::vector<std::string> out;
  std::vector<std::string> err;
  std::vector<std::string> errors;
  // Empty until Terminated arrives, so drain can flag any event after it.
  std::optional<Terminated> end;
};

// Reads to the end, checking that Terminated comes last and only once.
Collected drain(ChildEvents& events) {
  Collected c;
  while (auto event = events.next()) {
    EXPECT_FALSE(c.end) << "an event after Terminated";
    if (auto* line = std::get_if<StdoutLine>(&*event)) c.out.push_back(line->bytes);
    if (auto* line = std::get_if<StderrLine>(&*event)) c.err.push_back(line->bytes);
    if (auto* error = std::get_if<ReadError>(&*event)) c.errors.push_back(error->message);
    if (auto* end = std::get_if<Terminated>(&*event)) c.end = *end;
  }
  EXPECT_TRUE(c.end) << "no Terminated event";
  // Once ended, the stream must stay ended on further calls.
  EXPECT_FALSE(events.next());
  return c;
}

// Reads until the child says it is ready, so a kill cannot race its set-up.
void wait_ready(ChildEvents& events) {
  while (auto event = events.next()) {
    // Lines before "ready" are discarded.
    if (auto* line = std::get_if<StdoutLine>(&*event); line != nullptr && line->bytes == "ready") return;
    // A fatal assertion here returns only from wait_ready, so the caller goes on after the failure
    // has been recorded.
    ASSERT_FALSE(std::holds_alternative<Terminated>(*event)) << "the child ended before it was ready";
  }
  FAIL() << "the event stream ended early";
}

Spawned start(std::vector<std::string> const& actions, ChildOptions options = {}) {
  auto spawned = spawn(FakeChild, actions, options);
  // Throwing ends the test as failed and carries the system's error text, since a test cannot go
  // on without a child.
  if (!spawned) throw std::runtime_error(spawned.error().message);
  return std::move(spawned).value();
}

TEST(ChildProcess, DeliversEachStreamsLinesInOrderWithTheLastUnterminatedOne) {
  // The lines are read while the child still writes.
  constexpr int ManyLines = 20000;  // several pipe buffers' worth
  auto s = start({"out:first", "err:e1", "out:", R"(out:  spaced \xff)", "err:e2", R"(out:crlf\r)",
                  "count:" + std::to_string(ManyLines), "out-raw:tail"});
  auto const c = drain(s.events);

  // An empty line, a raw \xff byte and a trailing \r all arrive unchanged. "out-raw:tail" adds a
  // final line with no newline, which must still arrive.
  std::vector<std::string> expected{"first", "", "  spaced \xff", "crlf\r"};
  for (int i = 0; i < ManyLines; ++i) expected.push_back("line " + std::to_string(i));
  expected.emplace_back("tail");
  EXPECT_EQ(c.out, expected);
  EXPECT_EQ(c.err, (std::vector<std::string>{"e1", "e2"}));
  EXPECT_TRUE(c.errors.empty());
  EXPECT_EQ(c.end->code, 0);
  EXPECT_FALSE(c.end->signal);
  EXPECT_TRUE(reaped(s.child.pid()));
}

// Exited but not yet waited for. Once this holds, everything the child wrote is already in the
// pipe.
bool zombie(std::int64_t pid) { return !reaped(pid) && dead(pid); }

TEST(ChildProcess, OutputLeftInThePipeWhenTheChildEndsIsDelivered) {
  // More than one read takes, all waiting in the pipe before the end is seen.
  constexpr int ManyLines = 40000;
  auto s = start({"big-pipe", "count:" + std::to_string(ManyLines), "out-raw:tail", "exit:0"});
  // The exit happens before any event is read, so the stream must still deliver all 40000 buffered
  // lines plus "tail".
  ASSERT_TRUE(eventually([&] { return zombie(s.child.pid()); }));
  auto const c = drain(s.events);
  ASSERT_EQ(c.out.size(), ManyLines + 1U);
  EXPECT_EQ(c.out[ManyLines - 1], "line " + std::to_string(ManyLines - 1));
  EXPECT_EQ(c.out.back(), "tail");
}

struct EndCase {
  std::string name;
  std::string action;
  std::optional<int> code;
  // For each case, exactly one of code and signal is set.
  std::optional<int> signal;
};

// gtest prints the action string when a parameterized case fails.
void PrintTo(EndCase const& c, std::ostream* os) { *os << c.action; }

class ChildEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChildEnd, ReportsExitCodeOrSignal) {
  auto s = start({GetParam().action});
  auto const c = drain(s.events);
  EXPECT_EQ(c.end->code, GetParam().code);
  EXPECT_EQ(c.end->signal, GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Ends, ChildEnd,
                         ::testing::Values(EndCase{"ExitZero", "exit:0", 0, std::nullopt},
                                           EndCase{"ExitFortyTwo", "exit:42", 42, std::nullopt},
                                           EndCase{"RaiseSigusr1", "raise:" + std::to_string(SIGUSR1), std::nullopt,
                                                   SIGUSR1}),
                         [](auto const& info) { return info.param.name; });

TEST(ChildProcess, TerminateKillsTheWholeGroup) {
  TempDir dir;
  auto const pid_file = dir.path() / "grandchild";
  // The child ignores SIGTERM and starts a grandchild that writes its pid to the file. Waiting for
  // "ready" ensures that set-up is done before the kill.
  auto s = start({"ignore-term", "grandchild:" + pid_file.string(), "out:ready", "hang"});
  wait_ready(s.events);
  auto const grandchild = read_pid(pid_file);

  ASSERT_TRUE(s.child.terminate());
  auto const c = drain(s.events);
  EXPECT_FALSE(c.end->code);
  // SIGKILL is expected, because the child ignores SIGTERM.
  EXPECT_EQ(c.end->signal, SIGKILL);
  EXPECT_TRUE(reaped(s.child.pid()));
  // The grandchild must die too, which shows the kill reached the whole process group.
  EXPECT_TRUE(eventually([&] { return dead(grandchild); }));
}

TEST(ChildProcess, TerminatingAChildThatAlreadyEndedSucceeds) {
  auto s = start({"exit:0"});
  drain(s.events);
  // The child was already reaped by drain, and terminate still reports success.
  EXPECT_TRUE(s.child.terminate());
}

TEST(ChildProcess, EndIsReportedWhileAGrandchildStillHoldsTheOutput) {
  TempDir dir;
  auto const pid_file = dir.path() / "grandchild";
  auto s = start({"grandchild:" + pid_file.string(), "out:bye", "exit:5"});
  // The grandchild still holds the output pipe open. Terminated with code 5 must arrive anyway,
  // after "bye".
  auto const c = drain(s.events);
  EXPECT_EQ(c.out, std::vector<std::string>{"bye"});
  EXPECT_EQ(c.end->code, 5);

  auto const grandchild = read_pid(pid_file);
  ::kill(static_cast<pid_t>(grandchild), SIGKILL);
  EXPECT_TRUE(eventually([&] { return dead(grandchild); }));
}

TEST(ChildProcess, StdinReachesTheChildUntilClosed) {
  auto s = start({"echo-stdin"}, ChildOptions{.pipe_stdin = true});
  // The text is split mid-line across two writes, and the child must still see "hello" and
  // "world".
  ASSERT_TRUE(s.child.write_stdin("hello\nwor"));
  ASSERT_TRUE(s.child.write_stdin("ld"));
  // Closing stdin gives the child end of input, which lets "echo-stdin" finish with code 0.
  s.child.close_stdin();
  auto const c = drain(s.events);
  EXPECT_EQ(c.out, (std::vector<std::string>{"hello", "world"}));
  EXPECT_EQ(c.end->code, 0);
}

TEST(ChildProcess, WithoutAStdinPipeTheChildReadsNothing) {
  auto s = start({"echo-stdin"});
  auto const c = drain(s.events);
  EXPECT_TRUE(c.out.empty());
  EXPECT_EQ(c.end->code, 0);
  // Without pipe_stdin there is nothing to write to, so write_stdin fails.
  EXPECT_FALSE(s.child.write_stdin("x"));
}

TEST(ChildProcess, WritingToAChildThatStoppedReadingIsAnErrorNotASignal) {
  auto s = start({"exit:0"}, ChildOptions{.pipe_stdin = true});
  drain(s.events);
  // The child has exited and been drained, so the write finds no reader. This must come back as an
  // error with the system's text, not a SIGPIPE that ends the test process.
  auto const written = s.child.write_stdin("nobody reads this\n");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Broken pipe");
}

TEST(ChildProcess, DroppingTheHandleAndTheStreamEndsAndReapsTheChild) {
  std::int64_t pid = 0;
  {
    auto s = start({"ignore-term", "hang"});
    pid = s.child.pid();
  }
  // Destroying both the handle and the stream must leave the child reaped, even though it ignores
  // SIGTERM.
  EXPECT_TRUE(reaped(pid));
}

TEST(ChildProcess, DroppingOnlyTheHandleKillsTheChild) {
  auto s = start({"out:ready", "hang"});
  wait_ready(s.events);
  { Child const gone = std::move(s.child); }
  auto const c = drain(s.events);
  EXPECT_EQ(c.end->signal, SIGKILL);
}

struct ProgramCase {
  std::string name;
  // Content and mode of the file put there; no content: no file at all.
  std::optional<std::string> content;
  fs::perms mode;
  std::string spawn_error;
  std::string sidecar_error;  // after "<path>: "; empty: found
};

void PrintTo(ProgramCase const& c, std::ostream* os) { *os << c.name; }

class ProgramProblems : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramProblems, AreErrorsWithTheSystemsText) {
  auto const& p = GetParam();
  TempDir dir;
  auto const path = dir.path() / p.name;
  // "<dir>" is a marker that makes a directory instead of a file.
  if (p.content == "<dir>") {
    fs::create_directory(path);
  } else if (p.content) {
    std::ofstream(path) << *p.content;
    // The mode is set after the content is written, so the file is writable while it is filled.
    fs::permissions(path, p.mode);
  }

  auto const spawned = spawn(path, {});
  ASSERT_FALSE(spawned);
  EXPECT_EQ(spawned.error().message, p.spawn_error);

  // Errors are prefixed with the full path, and success returns that same path.
  auto const found = find_sidecar(dir.path(), p.name);
  if (p.sidecar_error.empty()) {
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found.value(), path);
  } else {
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message, path.string() + ": " + p.sidecar_error);
  }
}

constexpr auto Executable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
constexpr auto ReadWrite = fs::perms::owner_read | fs::perms::owner_write;

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramProblems,
    ::testing::Values(
        ProgramCase{"missing", std::nullopt, fs::perms::none, "No such file or directory", "No such file or directory"},
        ProgramCase{"not-executable", "#!/bin/sh\n", ReadWrite, "Permission denied", "Permission denied"},
        ProgramCase{"a-directory", "<dir>", fs::perms::none, "Permission denied", "not a regular file"},
        // Found as a program, but not one the system can start.
        ProgramCase{"not-a-program", "\x7f" "ELF but not really", Executable, "Exec format error", ""}),
    // The case's name is also the file's; a test's name takes no "-".
    [](auto const& info) {
      auto name = info.param.name;
      std::ranges::replace(name, '-', '_');
      return name;
    });

}  // namespace
}  // namespace quorble::platform
