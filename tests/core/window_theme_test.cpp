/*
 * Sends a theme choice through the window_theme_set command and checks two effects. First, the
 * follower callback installed on the App receives the theme at once. Second, read_window_theme on
 * the data directory returns the stored choice, as the next start would. Each fixture gets its own
 * temporary root, which is removed in the destructor. A refused name leaves both effects
 * unchanged, and a stored file that holds no valid theme reads back as Auto.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "lib/window_theme.h"
#include "support/command_calls.h"
#include "support/test_files.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;

// The page's theme choice through the command table, as the page sends it,
// and what the next start reads of it.
class WindowThemeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so root_ exists before app_ derives its data and log
  // paths from it.
  WindowThemeTest()
      : root_(test::make_temp_dir("quorble-theme")),
        logger_(log::Config{log::Level::Warn, {}, nullptr}),
        app_(logger_, AppDirs{root_ / "data", root_ / "logs"}) {
    // Records the last theme handed to the follower; followed_ stays empty until a choice reaches
    // it.
    app_.set_theme_follower([this](WindowTheme theme) { followed_ = theme; });
    register_desktop_commands(app_);
  }
  ~WindowThemeTest() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    fs::remove_all(root_, ec);
  }

  test::Outcome choose(std::string const& theme) { return test::call_command(app_, "window_theme_set", {{"theme", theme}}); }

  fs::path root_;
  log::Logger logger_;
  App app_;
  std::optional<WindowTheme> followed_;
};

TEST_F(WindowThemeTest, NothingStoredStartsWithTheDesktopsChoice) {
  EXPECT_EQ(read_window_theme(app_.dirs.data), WindowTheme::Auto);
}

TEST_F(WindowThemeTest, AChoiceIsFollowedAtOnceAndReadAtTheNextStart) {
  ASSERT_TRUE(choose("dark").ok);
  EXPECT_EQ(followed_, WindowTheme::Dark);
  EXPECT_EQ(read_window_theme(app_.dirs.data), WindowTheme::Dark);

  ASSERT_TRUE(choose("light").ok);
  EXPECT_EQ(read_window_theme(app_.dirs.data), WindowTheme::Light);
  ASSERT_TRUE(choose("auto").ok);
  EXPECT_EQ(followed_, WindowTheme::Auto);
  EXPECT_EQ(read_window_theme(app_.dirs.data), WindowTheme::Auto);
}

TEST_F(WindowThemeTest, AnUnknownThemeIsRefusedAndChangesNothing) {
  ASSERT_TRUE(choose("dark").ok);
  // Clearing followed_ after an accepted choice lets the next checks show that the refused choice
  // never reached the follower.
  followed_.reset();
  auto const refused = choose("sepia");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "unknown theme: sepia");
  EXPECT_FALSE(followed_.has_value());
  EXPECT_EQ(read_window_theme(app_.dirs.data), WindowTheme::Dark);
}

TEST_F(WindowThemeTest, AFileThatIsNotAThemeReadsAsAuto) {
  fs::create_directories(app_.dirs.data);
  // Only an exact lowercase name counts: uppercase, a trailing newline and a 4096-byte run all
  // fall back to Auto.
  for (std::string const& bytes : std::vector<std::string>{"", "DARK", "dark\n", std::string(4096, 'd')}) {
    test::spit(app_.dirs.data / "window-theme", bytes);
    // Only the first 8 bytes go into the failure message, so the 4096-byte case stays readable.
    EXPECT_EQ(read_window_theme(app_.dirs.data), WindowTheme::Auto) << bytes.substr(0, 8);
  }
}

}  // namespace
}  // namespace quorble
