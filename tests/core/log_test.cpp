/*
 * Tests the logger. format_line builds each UTC line with its target and level. Logger writes a
 * record to every configured file and to the console, writes once when two names reach one file,
 * and starts afresh any file already over MaxFileBytes. js_log passes page messages through
 * record_text, which escapes control characters and cuts long text. The LogTest fixture gives each
 * test its own directory and a fixed clock, so every line carries the same time prefix.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "lib/js_log.h"
#include "lib/log.h"

namespace quorble::log {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// 2025-01-31 08:05:09 UTC
constexpr auto FixedTime = sys_seconds{seconds{1738310709}};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs and tests apart; removing the directory first clears
    // what an earlier run left behind.
    dir_ = fs::temp_directory_path() / ("quorble-log-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Config config(std::vector<fs::path> files) {
    Config cfg;
    cfg.files = std::move(files);
    cfg.console = nullptr;
    cfg.clock = [] { return system_clock::time_point{FixedTime}; };
    return cfg;
  }

  static std::string read(fs::path const& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST(LogFormat, LineInUtcWithTargetAndLevel) {
  EXPECT_EQ(format_line(system_clock::time_point{FixedTime}, TargetLib, Level::Warn, "[web] hello"),
            "[2025-01-31][08:05:09][quorble_desktop_lib][WARN] [web] hello\n");
  EXPECT_EQ(format_line(system_clock::time_point{FixedTime}, TargetLlm, Level::Error, "x"),
            "[2025-01-31][08:05:09][quorble_desktop_lib::llm][ERROR] x\n");
}

TEST_F(LogTest, CreatesTheDirectoryAndWritesOncePerFileAndToTheConsole) {
  auto const a = dir_ / "logs" / "Quorble.log";
  auto const b = dir_ / "logs" / "quorble.log";
  std::FILE* console = std::tmpfile();
  auto cfg = config({a, b});
  cfg.console = console;
  {
    Logger logger(cfg);
    logger.warn(TargetLib, "one");
    // Only the warning is expected in the files and on the console, so with this Config an info
    // record is dropped.
    logger.info(TargetLib, "Quorble desktop started (version 1.3.3)");
  }
  std::string const line = "[2025-01-31][08:05:09][quorble_desktop_lib][WARN] one\n";
  EXPECT_EQ(read(a), line);
  EXPECT_EQ(read(b), line);
  std::rewind(console);
  char buf[256] = {};
  // Comparing the byte count shows the console got the line once and nothing more.
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, console), line.size());
  EXPECT_EQ(std::string(buf), line);
  std::fclose(console);
}

// On a case-insensitive file system both target names are one file; a link
// stands in for that here. Each record must land in it once, not twice.
TEST_F(LogTest, TwoNamesForOneFileWriteEachRecordOnce) {
  fs::create_directories(dir_);
  auto const real = dir_ / "quorble.log";
  auto const alias = dir_ / "Quorble.log";
  std::ofstream(real).close();
  fs::create_symlink(real, alias);
  {
    // The alias comes first, so the logger has to find that the real name is the same file rather
    // than open it a second time.
    Logger logger(config({alias, real}));
    logger.error(TargetTts, "[tts] failed");
  }
  EXPECT_EQ(read(real), "[2025-01-31][08:05:09][quorble_desktop_lib::tts][ERROR] [tts] failed\n");
}

TEST_F(LogTest, AFileOverTheLimitAtStartIsBegunAfresh) {
  fs::create_directories(dir_);
  auto const big = dir_ / "big.log";
  auto const small = dir_ / "small.log";
  std::ofstream(big) << std::string(MaxFileBytes + 1, 'x');
  std::ofstream(small) << std::string(MaxFileBytes, 'y');
  {
    Logger logger(config({big, small}));
    logger.warn(TargetLib, "fresh");
  }
  std::string const line = "[2025-01-31][08:05:09][quorble_desktop_lib][WARN] fresh\n";
  // The oversized file now holds only the new line, because its old contents were dropped when the
  // logger opened it.
  EXPECT_EQ(read(big), line);
  EXPECT_EQ(fs::file_size(small), MaxFileBytes + line.size());  // at the limit: kept and appended
}

TEST_F(LogTest, JsLogLevelsAgainstTheWarningThreshold) {
  auto const file = dir_ / "Quorble.log";
  {
    Logger logger(config({file}));
    // Only "error" and "warn" reach the file: info and debug fall under the threshold, and neither
    // the empty nor the upper-case level counts as a warning, yet js_log succeeds for each.
    for (auto const* level : {"error", "warn", "info", "debug", "", "WARN"}) {
      ASSERT_TRUE(quorble::js_log(logger, {{"level", level}, {"message", std::string("m-") + level}}));
    }
  }
  EXPECT_EQ(read(file),
            "[2025-01-31][08:05:09][quorble_desktop_lib][ERROR] [web] m-error\n"
            "[2025-01-31][08:05:09][quorble_desktop_lib][WARN] [web] m-warn\n");
}

struct RecordCase {
  std::string name;
  std::string message;
  std::string written;
};

class RecordText : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordText, IsOneLineOfBoundedLength) {
  auto const& c = GetParam();
  EXPECT_EQ(record_text(c.message), c.written);
  // Whatever the message, the written text stays within MaxRecordBytes plus 40 bytes, room for the
  // cut marker and its count.
  EXPECT_LE(record_text(c.message).size(), MaxRecordBytes + 40);
}

// The marker gives the length of the whole message, 20000 bytes in the long cases below.
std::string const Cut = " [cut: 20000 bytes in all]";

// In the last two cases a two-byte character or an escape would cross MaxRecordBytes, so all of it
// is dropped: MaxRecordBytes - 1 bytes of 'a' plus the marker are written.
INSTANTIATE_TEST_SUITE_P(
    Messages, RecordText,
    ::testing::Values(
        RecordCase{"PlainTextAndBackslashesAsTheyAre", "C:\\models\\m.gguf h\xC3\xA9", "C:\\models\\m.gguf h\xC3\xA9"},
        RecordCase{"ForgedRecordStaysOnItsLine", "x\n[2025-01-31][08:05:09][quorble_desktop_lib][ERROR] forged",
                   "x\\n[2025-01-31][08:05:09][quorble_desktop_lib][ERROR] forged"},
        RecordCase{"ControlCharactersEscaped", std::string("a\r\tb\x1b[31m\x7f\0z", 12), "a\\r\\tb\\x1b[31m\\x7f\\x00z"},
        RecordCase{"AtTheLimitKept", std::string(MaxRecordBytes, 'a'), std::string(MaxRecordBytes, 'a')},
        RecordCase{"LongerCutAndMarked", std::string(20000, 'a'), std::string(MaxRecordBytes, 'a') + Cut},
        RecordCase{"CutNeverSplitsACharacter", std::string(MaxRecordBytes - 1, 'a') + "\xC3\xA9" + std::string(20000 - MaxRecordBytes - 1, 'b'),
                   std::string(MaxRecordBytes - 1, 'a') + Cut},
        RecordCase{"CutNeverSplitsAnEscape", std::string(MaxRecordBytes - 1, 'a') + "\n" + std::string(20000 - MaxRecordBytes, 'b'),
                   std::string(MaxRecordBytes - 1, 'a') + Cut}),
    [](auto const& info) { return info.param.name; });

TEST_F(LogTest, APageCannotForgeARecordOrGrowTheLogWithOneMessage) {
  auto const file = dir_ / "Quorble.log";
  {
    Logger logger(config({file}));
    // The newline is escaped, so the forged record stays on the first line.
    ASSERT_TRUE(quorble::js_log(logger, {{"level", "warn"}, {"message", "a\n[2025-01-31][08:05:09][x][ERROR] b"}}));
    ASSERT_TRUE(quorble::js_log(logger, {{"level", "error"}, {"message", std::string(1024 * 1024, 'z')}}));
  }
  auto const text = read(file);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_TRUE(text.starts_with("[2025-01-31][08:05:09][quorble_desktop_lib][WARN] [web] a\\n[2025-01-31]")) << text;
  EXPECT_LT(text.size(), 2 * MaxRecordBytes);
  // The count is the 1048576-byte message plus the six bytes of the "[web] " prefix, so the prefix
  // is added before the text is cut.
  EXPECT_NE(text.find(" [cut: 1048582 bytes in all]\n"), std::string::npos);
}

}  // namespace
}  // namespace quorble::log
