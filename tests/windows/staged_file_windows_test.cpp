// The update's staged file on Windows: hidden beside its target, written,
// then put in the target's place in one step; one that is never installed
// leaves nothing behind.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/staged_file.h"
#include "support/temp_dir.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, with no newline translation on Windows.
std::string slurp(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Returns only the file names; the checks expect a single entry, so directory order does not
// matter.
std::vector<std::string> entries_of(fs::path const& dir) {
  std::vector<std::string> names;
  for (auto const& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(WindowsStagedFile, TakesTheTargetsPlaceOnceInstalledAndLeavesNothingOtherwise) {
  test::TempDir dir;
  fs::path const target = dir.path() / "quorble-desktop.exe";
  std::ofstream(target, std::ios::binary) << "old";
  std::string const fresh = "new program";
  {
    // Scoped so the staged file's destructor has run before the target is checked.
    auto staged = platform::StagedFile::create_beside(target);
    ASSERT_TRUE(staged) << staged.error().message;
    EXPECT_EQ(staged.value().path().parent_path(), dir.path());
    // The staged name is hidden with a leading dot and starts with the target's name plus
    // ".update-", in the same directory as the target.
    EXPECT_TRUE(staged.value().path().filename().string().starts_with(".quorble-desktop.exe.update-"));
    ASSERT_TRUE(staged.value().write_all(std::span<char const>(fresh.data(), fresh.size())));
    // Writing must be finished before install is called.
    ASSERT_TRUE(staged.value().finish_writing());
    // rename_over is the step that moves the staged file over the target.
    auto installed = staged.value().install(platform::rename_over);
    ASSERT_TRUE(installed) << installed.error().message;
  }
  EXPECT_EQ(slurp(target), fresh);
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"quorble-desktop.exe"});

  {
    auto dropped = platform::StagedFile::create_beside(target);
    ASSERT_TRUE(dropped) << dropped.error().message;
    // Only 3 bytes are written, and install is never called; leaving the scope must delete the
    // staged file and leave the target as the first block installed it.
    ASSERT_TRUE(dropped.value().write_all(std::span<char const>(fresh.data(), 3)));
  }
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"quorble-desktop.exe"});
  EXPECT_EQ(slurp(target), fresh);
}

}  // namespace
}  // namespace quorble
