/*
 * Checks that making a private directory leaves it, and any parent it had to create, open to the
 * owner alone. It also checks that an existing directory is narrowed without touching its files or
 * its parent, and that a regular file in the path is reported by name. Each test works under its
 * own temporary root, which the fixture removes afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/program.h"
#include "support/test_files.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;

// Masking with perms::all (0777) drops the set-uid, set-gid and sticky bits, so only the nine
// permission bits are compared.
fs::perms mode_of(fs::path const& path) { return fs::status(path).permissions() & fs::perms::all; }

class PrivateDir : public ::testing::Test {
 protected:
  ~PrivateDir() override {
    // The error_code overload keeps a failed removal from throwing inside a destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path const root_ = test::make_temp_dir("quorble-private");
};

TEST_F(PrivateDir, NewDirectoriesAreTheUsersAlone) {
  auto const dir = root_ / "share" / "com.quorble.desktop";
  ASSERT_TRUE(platform::make_private_dir(dir));
  EXPECT_EQ(mode_of(dir), fs::perms::owner_all);
  EXPECT_EQ(mode_of(dir.parent_path()), fs::perms::owner_all);
}

TEST_F(PrivateDir, AnExistingOneIsNarrowedAndItsParentLeftAlone) {
  auto const dir = root_ / "com.quorble.desktop";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms(0755));
  fs::permissions(root_, fs::perms(0755));
  test::spit(dir / "tokens", "kept");
  ASSERT_TRUE(platform::make_private_dir(dir));
  EXPECT_EQ(mode_of(dir), fs::perms::owner_all);
  EXPECT_EQ(mode_of(root_), fs::perms(0755));
  EXPECT_EQ(test::slurp(dir / "tokens"), "kept");
}

TEST_F(PrivateDir, AFileInTheWayIsAnError) {
  test::spit(root_ / "blocked", "");
  auto const made = platform::make_private_dir(root_ / "blocked" / "dir");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().message.find("blocked"), std::string::npos) << made.error().message;
}

}  // namespace
}  // namespace quorble
