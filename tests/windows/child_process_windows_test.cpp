#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/temp_dir.h"
#include "support/test_child.h"

namespace quorble::platform {
namespace {

using test::test_child;

struct Collected {
  std::vector<std::string> out;
  std::vector<std::string> err;
  std::optional<Terminated> end;
};

// Reads to the end, checking that Terminated comes last and only once.
Collected drain(ChildEvents& events) {
  Collected c;
  while (auto event = events.next()) {
    EXPECT_FALSE(c.end) << "an event after Terminated";
    if (auto* line = std::get_if<StdoutLine>(&*event)) c.out.push_back(line->bytes);
    if (auto* line = std::get_if<StderrLine>(&*event)) c.err.push_back(line->bytes);
    if (auto* end = std::get_if<Terminated>(&*event)) c.end = *end;
  }
  EXPECT_TRUE(c.end) << "no Terminated event";
  return c;
}

// Reads until the child says it is ready: a child ended while wine still
// sets it up can leave a console host behind.
void wait_ready(ChildEvents& events) {
  while (auto event = events.next()) {
    if (auto* line = std::get_if<StdoutLine>(&*event); line != nullptr && line->bytes == "ready") return;
    ASSERT_FALSE(std::holds_alternative<Terminated>(*event)) << "the child ended before it was ready";
  }
  FAIL() << "the event stream ended early";
}

Spawned start(std::vector<std::string> const& actions, ChildOptions options = {}) {
  auto spawned = spawn(test_child(), actions, options);
  if (!spawned) throw std::runtime_error(spawned.error().message);
  return std::move(spawned).value();
}

TEST(WindowsChildProcess, DeliversLinesOfBothStreamsAndTheExitCode) {
  // Quoting matters: arguments with blanks, quotes and trailing backslashes
  // must reach the child as one argument each.
  auto s = start({"out:first line", R"(out:say "hi" \)", "err:oops", "out-raw:no newline", "exit:3"});
  auto const c = drain(s.events);
  EXPECT_EQ(c.out, (std::vector<std::string>{"first line", R"(say "hi" \)", "no newline"}));
  EXPECT_EQ(c.err, (std::vector<std::string>{"oops"}));
  ASSERT_TRUE(c.end);
  EXPECT_EQ(c.end->code, 3);
  EXPECT_FALSE(c.end->signal);
}

TEST(WindowsChildProcess, TerminateEndsTheChildWithExitCodeOne) {
  auto s = start({"out:ready", "hang"});
  wait_ready(s.events);
  ASSERT_TRUE(s.child.terminate()) << "terminate failed";
  auto const c = drain(s.events);
  ASSERT_TRUE(c.end);
  EXPECT_EQ(c.end->code, 1);
  // Once it has ended, terminating again is no failure.
  EXPECT_TRUE(s.child.terminate());
}

TEST(WindowsChildProcess, TerminateEndsWhatTheChildStarted) {
  test::TempDir dir;
  auto const marker = dir.path() / "grandchild.pid";
  auto s = start({"grandchild:" + marker.string(), "out:ready", "hang"});
  wait_ready(s.events);
  auto const grandchild = test::read_pid(marker);
  ASSERT_NE(grandchild, 0u);
  ASSERT_TRUE(s.child.terminate());
  EXPECT_TRUE(test::ends(grandchild)) << grandchild;
  drain(s.events);
}

// Closing the job is what ends everything when the host lets go of a child,
// also when the host itself goes away.
TEST(WindowsChildProcess, DroppingTheHandleEndsTheChildAndWhatItStarted) {
  test::TempDir dir;
  auto const marker = dir.path() / "grandchild.pid";
  auto s = start({"grandchild:" + marker.string(), "out:ready", "hang"});
  wait_ready(s.events);
  auto const grandchild = test::read_pid(marker);
  ASSERT_NE(grandchild, 0u);
  auto const pid = static_cast<DWORD>(s.child.pid());
  { Child dropped = std::move(s.child); }
  EXPECT_TRUE(test::ends(pid)) << pid;
  EXPECT_TRUE(test::ends(grandchild)) << grandchild;
}

TEST(WindowsChildProcess, StdinReachesTheChildUntilClosed) {
  auto s = start({"echo-stdin", "out:done"}, ChildOptions{.pipe_stdin = true});
  ASSERT_TRUE(s.child.write_stdin("one\ntwo\n"));
  s.child.close_stdin();
  auto const c = drain(s.events);
  EXPECT_EQ(c.out, (std::vector<std::string>{"one", "two", "done"}));
  EXPECT_EQ(c.end->code, 0);
}

TEST(WindowsChildProcess, AMissingProgramIsAnErrorWithTheSystemsText) {
  test::TempDir dir;
  auto const spawned = spawn(dir.path() / "missing.exe", {});
  ASSERT_FALSE(spawned);
  EXPECT_FALSE(spawned.error().message.empty());
}

TEST(WindowsChildProcess, SidecarsAreFoundWithTheExecutableSuffix) {
  auto const found = find_sidecar(test_child().parent_path(), "test_child");
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(found.value(), test_child());
  auto const missing = find_sidecar(test_child().parent_path(), "llama-server-missing");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("llama-server-missing.exe: "), std::string::npos) << missing.error().message;
}

}  // namespace
}  // namespace quorble::platform
