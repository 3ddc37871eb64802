/*
 * Drives the resource commands through the command table of a windowless application whose data
 * directory sits in a temporary root. The commands cover the bytes of installed models, the free
 * space on the models volume and the machine's total memory. Both disk commands create the models
 * directory on first use and report a fixed error prefix when it cannot be made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "app/app.h"
#include "support/command_calls.h"
#include "support/test_files.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest()
      : root_(test::make_temp_dir("quorble-resources")),
        logger_(log::Config{log::Level::Warn, {}, nullptr, [] { return std::chrono::system_clock::now(); }}),
        app_(logger_, AppDirs{root_ / "data", root_ / "data" / "logs"}) {
    // Commands must be registered before call() can look any of them up by name.
    register_desktop_commands(app_);
  }
  ~ResourcesTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  Outcome call(std::string const& name) { return test::call_command(app_, name, json::object()); }

  void write_bytes(std::string const& name, std::size_t size) {
    fs::create_directories(app_.dirs.models());
    // Writes size copies of 'b', so the file's length in bytes is exactly size.
    std::ofstream(app_.dirs.models() / name, std::ios::binary) << std::string(size, 'b');
  }

  fs::path const root_;
  log::Logger logger_;
  App app_;
};

// Only a.gguf's 1000 bytes count: the .part download, the file named just ".part", the file in a
// subdirectory and the symlink to a.gguf are all left out, so a link never counts the same bytes
// twice.
TEST_F(ResourcesTest, InstalledBytesCountsOnlyFinishedModelFiles) {
  write_bytes("a.gguf", 1000);
  write_bytes("b.gguf.part", 500);
  write_bytes(".part", 7);
  fs::create_directories(app_.dirs.models() / "subdir");
  write_bytes("subdir/c.gguf", 300);
  fs::create_symlink(app_.dirs.models() / "a.gguf", app_.dirs.models() / "link.gguf");

  auto const outcome = call("download_installed_bytes");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, 1000);
}

TEST_F(ResourcesTest, FirstUseCreatesAnEmptyModelsDirectory) {
  ASSERT_FALSE(fs::exists(app_.dirs.models()));
  auto const installed = call("download_installed_bytes");
  ASSERT_TRUE(installed.ok) << installed.error;
  EXPECT_EQ(installed.value, 0);
  EXPECT_TRUE(fs::is_directory(app_.dirs.models()));
}

TEST_F(ResourcesTest, FreeDiskIsReadFromTheModelsVolume) {
  auto const outcome = call("download_free_disk");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.value.is_number_unsigned());
  EXPECT_GT(outcome.value.get<std::uint64_t>(), 0u);
  EXPECT_TRUE(fs::is_directory(app_.dirs.models()));
}

TEST_F(ResourcesTest, ModelsDirectoryThatCannotBeMadeIsAnError) {
  // A regular file where the data directory should be makes the models directory impossible to
  // create beneath it.
  std::ofstream(root_ / "data") << "not a directory";
  for (auto const* name : {"download_free_disk", "download_installed_bytes"}) {
    auto const outcome = call(name);
    EXPECT_FALSE(outcome.ok) << name;
    EXPECT_TRUE(outcome.error.starts_with("cannot create models dir: ")) << outcome.error;
  }
}

TEST_F(ResourcesTest, TotalRamIsPhysicalMemory) {
  auto const outcome = call("system_total_ram");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.value.is_number_unsigned());
  EXPECT_GT(outcome.value.get<std::uint64_t>(), 0u);
  // The kernel's own figure, in kibibytes: catches a missed memory unit.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  // The first field of /proc/meminfo is MemTotal in kibibytes, so multiplying by 1024 gives the
  // bytes the command must report.
  meminfo >> key >> kib;
  ASSERT_EQ(key, "MemTotal:");
  EXPECT_EQ(outcome.value.get<std::uint64_t>(), kib * 1024);
}

}  // namespace
}  // namespace quorble
