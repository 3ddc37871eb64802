/*
 * Tests the claim a start makes on its data directory. The first start holds the directory and
 * listens on a socket inside it. A later start asks the first over that socket and does not take
 * the directory while the first answers. Further tests cover a hand-over to a restarting program,
 * a first start that never answers, separate directories, reuse of a socket file after its holder
 * ends, and a directory path too long for a socket address. All claims are made in this one
 * process.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "support/test_files.h"

namespace quorble::platform {
namespace {

class SingleInstance : public ::testing::Test {
 protected:
  ~SingleInstance() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_ = test::make_temp_dir("quorble-instance");
};

// A failed claim is recorded as a test failure with its message but still returned, so the
// caller's own use of value() decides what happens next.
Result<InstanceClaim> claimed(std::filesystem::path const& dir) {
  auto claim = InstanceClaim::claim(dir);
  EXPECT_TRUE(claim.ok()) << claim.error().message;
  return claim;
}

TEST_F(SingleInstance, ALaterStartReachesTheFirstAndNeverHoldsTheDirectory) {
  std::atomic<int> asked{0};
  auto first = claimed(root_ / "data");
  // first() is true only for the claim that holds the directory.
  ASSERT_TRUE(first.value().first());
  ASSERT_TRUE(first.value().listen([&asked] { ++asked; }).ok());

  for (int start = 1; start <= 2; ++start) {
    auto later = claimed(root_ / "data");
    ASSERT_FALSE(later.value().first());
    auto answer = later.value().ask_first();
    // The answer's value is true when the holder was reached and took the request.
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_TRUE(answer.value());
    // The answer comes after the first start has acted on the request.
    EXPECT_EQ(asked.load(), start);
  }
}

TEST_F(SingleInstance, AStartDuringAHandOverWaitsAndThenHoldsTheDirectory) {
  std::atomic<int> asked{0};
  // Kept in an optional so reset() can end the first claim at a chosen moment, standing in for the
  // restarting program's exit.
  std::optional<Result<InstanceClaim>> first(claimed(root_ / "data"));
  ASSERT_TRUE(first->value().listen([&asked] { ++asked; }).ok());
  // After hand_over(true) a later start is not served: it waits for the holder to end, then takes
  // the directory itself and answers false.
  first->value().hand_over(true);

  auto later = claimed(root_ / "data");
  // ask_first blocks until the first claim is released, so it runs on its own thread.
  auto answer = std::async(std::launch::async, [&later] { return later.value().ask_first(); });
  first.reset();  // the restarting program ends
  auto const taken = answer.get();
  ASSERT_TRUE(taken.ok()) << taken.error().message;
  EXPECT_FALSE(taken.value());
  EXPECT_TRUE(later.value().first());
  // The listener never ran, so the request was not delivered to the program handing over.
  EXPECT_EQ(asked.load(), 0);
}

TEST_F(SingleInstance, ALaterStartGivesUpOnAFirstThatDoesNotAnswerAndNamesIt) {
  std::promise<void> release;
  std::shared_future<void> const released = release.get_future().share();
  auto first = claimed(root_ / "data");
  // Reached, and then hung: the answer never comes while the test holds it.
  ASSERT_TRUE(first.value().listen([released] { released.wait(); }).ok());

  auto later = claimed(root_ / "data");
  // The 300 ms limit bounds the wait; the listener stays blocked until release is set after the
  // answer.
  auto const answer = later.value().ask_first(std::chrono::milliseconds(300));
  // Lets the blocked listener return before the claims are destroyed at the end of the test.
  release.set_value();

  ASSERT_FALSE(answer.ok());
  EXPECT_NE(answer.error().message.find("did not answer"), std::string::npos) << answer.error().message;
  // holder_pid names the holding process for the error; here it is this test's own pid.
  EXPECT_EQ(later.value().holder_pid(), static_cast<int>(::getpid()));
  EXPECT_FALSE(later.value().first());
}

TEST_F(SingleInstance, AnotherDataDirectoryIsAnotherInstance) {
  auto one = claimed(root_ / "one");
  auto two = claimed(root_ / "two");
  EXPECT_TRUE(one.value().first());
  EXPECT_TRUE(two.value().first());
}

TEST_F(SingleInstance, TheClaimEndsWithItsHolderAndItsSocketFileIsReplaced) {
  {
    auto gone = claimed(root_ / "data");
    ASSERT_TRUE(gone.value().listen([] {}).ok());
  }
  // The socket file outlives its holder, and the next claim must still work in the same directory.
  ASSERT_TRUE(std::filesystem::exists(root_ / "data" / "instance.sock"));
  std::atomic<int> asked{0};
  auto next = claimed(root_ / "data");
  ASSERT_TRUE(next.value().first());
  ASSERT_TRUE(next.value().listen([&asked] { ++asked; }).ok());
  auto later = claimed(root_ / "data");
  ASSERT_TRUE(later.value().ask_first().ok());
  EXPECT_EQ(asked.load(), 1);
}

TEST_F(SingleInstance, WorksInADirectoryDeeperThanASocketAddressHolds) {
  // Two 60-byte components alone make the path longer than the 108 bytes a Linux socket address
  // holds.
  auto const deep = root_ / std::string(60, 'a') / std::string(60, 'b');
  std::atomic<int> asked{0};
  auto first = claimed(deep);
  ASSERT_TRUE(first.value().listen([&asked] { ++asked; }).ok());
  auto later = claimed(deep);
  auto answer = later.value().ask_first();
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(asked.load(), 1);
}

}  // namespace
}  // namespace quorble::platform
