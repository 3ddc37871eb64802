/*
 * Checks the Windows resource queries and directory layout against values read independently from
 * the environment. Memory and free disk must be positive. app_dirs must place data and models
 * under APPDATA and logs under LOCALAPPDATA, and the disk commands must answer for the real models
 * directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "download/resources.h"
#include "platform/resources.h"
#include "support/temp_dir.h"
#include "support/test_child.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;

// Read from the environment Windows sets up, not through the code under test.
fs::path environment_dir(wchar_t const* name) {
  wchar_t buffer[MAX_PATH];
  // A return of 0 means the variable is missing, and a return of MAX_PATH or more means it did not
  // fit; both give an empty path, which the tests then refuse.
  DWORD const length = ::GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? fs::path() : fs::path(std::wstring(buffer, length));
}

// weakly_canonical lets paths compare even when their tail does not exist, and it normalizes
// separators and dot parts.
bool same_place(fs::path const& a, fs::path const& b) {
  return fs::weakly_canonical(a).wstring() == fs::weakly_canonical(b).wstring();
}

TEST(WindowsResources, MemoryAndFreeDiskArePositive) {
  EXPECT_GT(platform::total_memory_bytes(), 0u);
  test::TempDir dir;
  auto const free = platform::available_disk_bytes(dir.path());
  ASSERT_TRUE(free) << free.error().message;
  EXPECT_GT(free.value(), 0u);
}

TEST(WindowsResources, DirectoriesAreThoseOfTheUsersApplicationData) {
  auto const roaming = environment_dir(L"APPDATA");
  auto const local = environment_dir(L"LOCALAPPDATA");
  ASSERT_FALSE(roaming.empty());
  ASSERT_FALSE(local.empty());
  auto const dirs = platform::app_dirs();
  // Data and models live under the roaming folder, while logs go under the local one.
  EXPECT_TRUE(same_place(dirs.data, roaming / "com.quorble.desktop")) << dirs.data;
  EXPECT_TRUE(same_place(dirs.models(), roaming / "com.quorble.desktop" / "local-models")) << dirs.models();
  EXPECT_TRUE(same_place(dirs.logs, local / "com.quorble.desktop" / "logs")) << dirs.logs;
}

// The free space and the installed bytes commands work on the real models
// directory under the roaming application data.
TEST(WindowsResources, DiskCommandsAnswerForTheModelsDirectory) {
  log::Logger logger(log::Config{log::Level::Warn, {}, nullptr});
  App app(logger, platform::app_dirs());
  auto const free = resources::free_disk(app.dirs);
  ASSERT_TRUE(free) << free.error().message;
  EXPECT_GT(free.value().get<std::uint64_t>(), 0u);
  // The models directory must exist at this point, so installed_bytes has a real directory to
  // measure.
  EXPECT_TRUE(fs::is_directory(app.dirs.models()));
  EXPECT_TRUE(resources::installed_bytes(app.dirs));
  EXPECT_GT(resources::total_ram().value().get<std::uint64_t>(), 0u);
}

}  // namespace
}  // namespace quorble
