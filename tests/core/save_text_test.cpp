/*
 * Covers saving exported text into the user's downloads folder: the file-name checks, the
 * numbering of a name already taken, reading the download folder from a user-dirs text, and the
 * save command end to end. Name and size checks run before the folder is touched. A save then
 * creates the folder if needed, picks the first free numbered name and answers the path it wrote.
 * The fixture replaces the downloads folder lookup with a member that each test can point
 * anywhere, or clear.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "app/app.h"
#include "files/save_text.h"
#include "platform/linux/user_dirs.h"
#include "support/command_calls.h"
#include "support/test_files.h"

namespace quorble::files {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  std::string name;
  std::string file_name;
  std::optional<std::string> problem;  // null: a plain name
};

// Lets gtest show a case by its short name in test names and failure messages, instead of dumping
// its fields.
void PrintTo(NameCase const& c, std::ostream* os) { *os << c.name; }

class FileNames : public ::testing::TestWithParam<NameCase> {};

// file_name_problem gives no value for an acceptable name and the exact message otherwise; for
// "../etc/passwd" the separator is reported, not the leading dot.
TEST_P(FileNames, OnlyAPlainNameIsTaken) { EXPECT_EQ(file_name_problem(GetParam().file_name), GetParam().problem); }

// The last lambda names each generated test after the case. The NUL case builds its string with an
// explicit length of 7 so the bytes after the NUL are kept. MaxFileNameBytes is accepted and one
// byte more is refused, with the message showing the limit as 200. Device names are refused with
// an extension ("nul.txt") and in mixed case ("Com1"), while a longer name such as "console.txt"
// passes.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNames,
    ::testing::Values(
        NameCase{"Plain", "quorble-debug-logs.txt", std::nullopt},
        NameCase{"NoExtension", "notes", std::nullopt},
        NameCase{"DotsInside", "logs..old.txt", std::nullopt},
        NameCase{"NonAscii", "journal \xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt", std::nullopt},
        NameCase{"LongestAllowed", std::string(MaxFileNameBytes, 'a'), std::nullopt},
        NameCase{"TooLong", std::string(MaxFileNameBytes + 1, 'a'), "invalid file name: longer than 200 bytes"},
        NameCase{"Empty", "", "invalid file name: empty"},
        NameCase{"Slash", "../etc/passwd", "invalid file name: holds a folder separator"},
        NameCase{"Backslash", "..\\evil.txt", "invalid file name: holds a folder separator"},
        NameCase{"DotDot", "..", "invalid file name: starts with a dot"},
        NameCase{"Dot", ".", "invalid file name: starts with a dot"},
        NameCase{"Hidden", ".bashrc", "invalid file name: starts with a dot"},
        NameCase{"NewLine", "a\nb.txt", "invalid file name: holds a control character"},
        NameCase{"Nul", std::string("a\0b.txt", 7), "invalid file name: holds a control character"},
        NameCase{"Delete", "a\x7f.txt", "invalid file name: holds a control character"},
        NameCase{"StreamName", "log.txt:hidden", "invalid file name: holds :"},
        NameCase{"Wildcard", "*.txt", "invalid file name: holds *"},
        NameCase{"DeviceName", "nul.txt", "invalid file name: a device name"},
        NameCase{"NumberedDeviceName", "Com1", "invalid file name: a device name"},
        NameCase{"NotADeviceName", "console.txt", std::nullopt},
        NameCase{"TrailingDot", "log.", "invalid file name: ends with a dot or blank"},
        NameCase{"TrailingBlank", "log.txt ", "invalid file name: ends with a dot or blank"}),
    [](auto const& info) { return info.param.name; });

// Number 1 leaves the name unchanged; any other n inserts " (n)" before the last dot only, so
// "logs.tar.gz" with 12 gives "logs.tar (12).gz", and a name with no dot gets the suffix at its
// end.
TEST(NumberedName, TheNumberGoesBeforeTheLastExtension) {
  EXPECT_EQ(numbered_name("logs.txt", 1), "logs.txt");
  EXPECT_EQ(numbered_name("logs.txt", 2), "logs (2).txt");
  EXPECT_EQ(numbered_name("logs.tar.gz", 12), "logs.tar (12).gz");
  EXPECT_EQ(numbered_name("logs", 3), "logs (3)");
}

struct UserDirsCase {
  std::string name;
  std::string text;
  // No value means the variable is not found or its line is not usable.
  std::optional<fs::path> dir;
};

void PrintTo(UserDirsCase const& c, std::ostream* os) { *os << c.name; }

class UserDirs : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirs, DownloadFolderIsReadAsTheDesktopWritesIt) {
  // user_dir gets the file's text, the variable to find and the home directory, so no real file or
  // environment is read.
  EXPECT_EQ(platform::user_dir(GetParam().text, "XDG_DOWNLOAD_DIR", "/home/ada"), GetParam().dir);
}

// Only a double-quoted value beginning with "$HOME/" or "/" is taken. "$HOMER" is not read as
// $HOME, escapes inside the quotes are undone, and a later line replaces an earlier one. A
// commented-out line or a differently named variable is ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, UserDirs,
    ::testing::Values(
        UserDirsCase{"UnderHome", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                  "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9" "chargements\"\n",
                     fs::path("/home/ada/T\xC3\xA9l\xC3\xA9" "chargements")},
        UserDirsCase{"Absolute", "XDG_DOWNLOAD_DIR=\"/data/dl\"\n", fs::path("/data/dl")},
        UserDirsCase{"HomeItself", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", fs::path("/home/ada")},
        UserDirsCase{"Escaped", "XDG_DOWNLOAD_DIR=\"$HOME/my \\\"files\\\"\"\n", fs::path("/home/ada/my \"files\"")},
        UserDirsCase{"LastWins", "XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", fs::path("/home/ada/b")},
        UserDirsCase{"Missing", "XDG_DOWNLOAD_DIR_OLD=\"$HOME/a\"\n#XDG_DOWNLOAD_DIR=\"$HOME/b\"\n", std::nullopt},
        UserDirsCase{"Relative", "XDG_DOWNLOAD_DIR=\"Downloads\"\n", std::nullopt},
        UserDirsCase{"OtherVariable", "XDG_DOWNLOAD_DIR=\"$HOMER/x\"\n", std::nullopt},
        UserDirsCase{"Unquoted", "XDG_DOWNLOAD_DIR=$HOME/x\n", std::nullopt},
        UserDirsCase{"Unclosed", "XDG_DOWNLOAD_DIR=\"$HOME/x\n", std::nullopt}),
    [](auto const& info) { return info.param.name; });

// Through the command table, as the page calls it, into a downloads folder
// of the test's own.
class SaveTextTest : public ::testing::Test {
 protected:
  SaveTextTest()
      : root_(test::make_temp_dir("quorble-save")),
        logger_(log::Config{log::Level::Warn, {}, nullptr}),
        app_(logger_, AppDirs{root_ / "data", root_ / "logs"}) {
    // The command asks this lambda for the folder at each save, so a test can change downloads_
    // after construction; an empty path makes the save report that the system names no downloads
    // folder.
    app_.downloads_dir = [this] { return downloads_; };
    register_desktop_commands(app_);
  }
  ~SaveTextTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  test::Outcome save(std::string const& name, std::string const& text) {
    // Arguments go under the names the page uses, "fileName" and "text".
    return test::call_command(app_, "files_save_text", {{"fileName", name}, {"text", text}});
  }

  std::set<std::string> names_in(fs::path const& dir) const {
    std::set<std::string> names;
    // Lists direct entries only, so a temporary file left beside the saved ones would show up in
    // the set.
    for (auto const& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path root_;
  // Declared after root_ so its initialiser sees root_ already set, because members initialise in
  // declaration order.
  fs::path downloads_ = root_ / "Downloads";
  log::Logger logger_;
  App app_;
};

TEST_F(SaveTextTest, NeverOverwritesAndAnswersTheRealPath) {
  fs::create_directories(downloads_);
  test::spit(downloads_ / "logs.txt", "the user's own");
  // Since logs.txt already holds the user's file, two saves under that name go to "logs (2).txt"
  // and then "logs (3).txt", each answering the path it really wrote.
  for (auto const* expected : {"logs (2).txt", "logs (3).txt"}) {
    auto const saved = save("logs.txt", std::string("export for ") + expected);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.value, (json{{"path", (downloads_ / expected).string()}}));
    EXPECT_EQ(test::slurp(downloads_ / expected), std::string("export for ") + expected);
  }
  EXPECT_EQ(test::slurp(downloads_ / "logs.txt"), "the user's own");
  // No temporary file is left behind.
  EXPECT_EQ(names_in(downloads_), (std::set<std::string>{"logs.txt", "logs (2).txt", "logs (3).txt"}));
}

TEST_F(SaveTextTest, MissingDownloadsFolderIsCreated) {
  // Neither the folder nor its parent exists yet, so the save must create both.
  downloads_ = root_ / "home" / "Downloads";
  auto const saved = save("quorble-debug-logs.txt", "line 1\nline 2\n");
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.value.at("path"), (downloads_ / "quorble-debug-logs.txt").string());
  EXPECT_EQ(test::slurp(downloads_ / "quorble-debug-logs.txt"), "line 1\nline 2\n");
}

TEST_F(SaveTextTest, FolderThatCannotBeCreatedIsAClearError) {
  test::spit(root_ / "a-file", "");
  downloads_ = root_ / "a-file" / "Downloads";
  auto const saved = save("logs.txt", "text");
  ASSERT_FALSE(saved.ok);
  // The message names the folder that could not be created, followed by the system's reason.
  EXPECT_TRUE(saved.error.starts_with("cannot save file: " + downloads_.string() + ": ")) << saved.error;
}

// Refused before the folder is touched: it is not even created.
TEST_F(SaveTextTest, BadNameOrTooMuchTextTouchesNothing) {
  auto const bad_name = save("../logs.txt", "text");
  EXPECT_FALSE(bad_name.ok);
  EXPECT_EQ(bad_name.error, "invalid file name: holds a folder separator");
  auto const too_much = save("logs.txt", std::string(MaxTextBytes + 1, 'x'));
  EXPECT_FALSE(too_much.ok);
  // MaxTextBytes is 16777216 bytes; one more byte is refused, and the message gives both counts.
  EXPECT_EQ(too_much.error, "text too large: 16777217 bytes, at most 16777216");
  EXPECT_FALSE(fs::exists(downloads_));
}

TEST_F(SaveTextTest, NoDownloadsFolderIsAClearError) {
  downloads_.clear();
  auto const saved = save("logs.txt", "text");
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, "cannot save file: the system names no downloads folder");
}

}  // namespace
}  // namespace quorble::files
