/*
 * Checks that saving text into the downloads folder on Windows never replaces an existing file. A
 * second save under the same name lands under the next numbered name, and the answer reports the
 * path actually written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/program.h"
#include "support/temp_dir.h"
#include "support/test_child.h"

namespace quorble::files {
namespace {

namespace fs = std::filesystem;

TEST(WindowsSavedFiles, DownloadsIsAKnownFolder) { EXPECT_FALSE(platform::downloads_dir().empty()); }

// MoveFileExW without replacing: the user's file stays, the export gets the
// next numbered name, and no temporary file is left behind.
TEST(WindowsSavedFiles, NeverOverwritesAndAnswersTheRealPath) {
  test::TempDir dir;
  log::Logger logger(log::Config{log::Level::Warn, {}, nullptr});
  App app(logger, AppDirs{dir.path() / "data", dir.path() / "logs"});
  // A non-ASCII folder name checks that wide paths reach the answer intact; the answer is compared
  // as UTF-8 through test::utf8.
  auto const downloads = dir.path() / L"T\u00e9l\u00e9chargements";
  // Overriding downloads_dir keeps the writes inside the temporary directory.
  app.downloads_dir = [&] { return downloads; };
  auto const saved = [&](std::string const& text) {
    return save_text(app.files_context(), {{"fileName", "logs.txt"}, {"text", text}});
  };

  auto const first = saved("first");
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first.value().at("path"), test::utf8(downloads / L"logs.txt"));
  auto const second = saved("second");
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second.value().at("path"), test::utf8(downloads / L"logs (2).txt"));

  EXPECT_EQ(test::slurp(downloads / L"logs.txt"), "first");
  EXPECT_EQ(test::slurp(downloads / L"logs (2).txt"), "second");
  // Exactly two entries remain, which shows that no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace quorble::files
