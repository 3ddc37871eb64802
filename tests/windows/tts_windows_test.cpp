#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "app/app.h"
#include "platform/windows/system_dirs.h"
#include "support/temp_dir.h"
#include "support/test_child.h"
#include "support/wine.h"
#include "tts/powershell_speech.h"
#include "tts/speech.h"

namespace quorble::tts {
namespace {

namespace fs = std::filesystem;
using test::RecordInto;
using test::slurp;

struct Recorded {
  json args;
  std::string input;
};

// Splits at the first line break: the JSON argument array before it, the raw standard input after
// it. A file with no line break, such as one never written, yields a default Recorded.
Recorded read_record(fs::path const& file) {
  auto const all = slurp(file);
  auto const line_end = all.find('\n');
  if (line_end == std::string::npos) return {};
  return {json::parse(all.substr(0, line_end)), all.substr(line_end + 1)};
}

class WindowsSpeechTest : public ::testing::Test {
 protected:
  // Members initialize in declaration order, so dir_ exists before the logger and App are given
  // paths inside it.
  WindowsSpeechTest()
      : logger_(log::Config{log::Level::Warn, {dir_.path() / "host.log"}, nullptr}),
        app_(logger_, AppDirs{dir_.path() / "data", dir_.path() / "logs"}) {}

  test::TempDir dir_;
  log::Logger logger_;
  App app_;
};

// The stand-in takes PowerShell's place and records what it received: the
// command line must survive Windows quoting byte for byte, script and all.
TEST_F(WindowsSpeechTest, PowerShellReceivesTheScriptAsOneArgumentAndTheTextOnStdin) {
  app_.tts.backend = [](SpeechRequest const& request) -> Result<LaunchPlan> {
    return powershell_plan(request, test::test_child());
  };
  auto const record = dir_.path() / "speech.txt";
  // Mixes non-ASCII UTF-8, double quotes, a backslash and a newline, each of which could be
  // mangled by quoting or code page conversion on the way through stdin.
  std::string const text = "Gr\xc3\xbc\xc3\x9f" "e \"quoted\" \\ \xe4\xbd\xa0\xe5\xa5\xbd\nsecond line";
  {
    RecordInto recording(record);
    auto const answer = speak(app_.tts_context(), {{"text", text}, {"rate", 15}, {"lang", "es-419"}});
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer.value(), json(nullptr));
  }
  auto const got = read_record(record);
  // The request's lang es-419 and rate 15 are expected to reach the script as "es-" and 10.
  EXPECT_EQ(got.args, (json{"-NoProfile", "-NonInteractive", "-Command", powershell_script("es-", 10)}));
  EXPECT_EQ(got.input, text);
  // Standard error reaches the log as one warning.
  EXPECT_NE(slurp(dir_.path() / "host.log").find("[quorble_desktop_lib::tts][WARN] [tts] recorded\n"),
            std::string::npos);
}

// The script exits with status 1 when neither synthesizer spoke; its last
// line is the reason the page shows.
TEST_F(WindowsSpeechTest, ScriptThatDidNotSpeakAnswersItsLastLine) {
  app_.tts.backend = [](SpeechRequest const& request) -> Result<LaunchPlan> {
    // Only the last stderr line may become the error message; the earlier err lines must not leak
    // into it.
    return LaunchPlan{test::test_child(),
                      {"err:winrt voices: ", "err:winrt failed: boom", "err:sapi failed: no audio device", "exit:1"},
                      request.text,
                      {}};
  };
  auto const answer = speak(app_.tts_context(), {{"text", "hello"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "sapi failed: no audio device");
}

// A speech ended by taskkill or TerminateProcess exits with an error status
// on Windows; being stopped is still no failure.
TEST_F(WindowsSpeechTest, StoppedSpeechAnswersNull) {
  auto const marker = dir_.path() / "speaking.pid";
  app_.tts.backend = [&marker](SpeechRequest const& request) -> Result<LaunchPlan> {
    return LaunchPlan{test::test_child(), {"grandchild:" + test::utf8(marker), "hang"}, request.text, {}};
  };
  // speak blocks until the speech ends, so it runs on another thread while this one stops it.
  auto running = std::async(std::launch::async, [this] { return speak(app_.tts_context(), {{"text", "long"}}); });
  // Waiting for the pid ensures the tree exists before stop is called, rather than racing the
  // launch.
  ASSERT_NE(test::read_pid(marker), 0u);
  ASSERT_TRUE(stop(app_.tts_context()));
  ASSERT_EQ(running.wait_for(std::chrono::milliseconds{test::GiveUpAfterMs}), std::future_status::ready);
  auto const answer = running.get();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer.value(), json(nullptr));
}

TEST_F(WindowsSpeechTest, StoppingRunsTaskkillForTheWholeTreeAndEndsTheSpeech) {
  auto spawned = platform::spawn(test::test_child(), {"out:ready", "hang"});
  ASSERT_TRUE(spawned) << spawned.error().message;
  // Drains events until the child prints ready, so it is running before it is stopped.
  while (auto event = spawned.value().events.next()) {
    if (auto* line = std::get_if<platform::StdoutLine>(&*event); line && line->bytes == "ready") break;
  }
  auto& speech = spawned.value().child;
  auto const record = dir_.path() / "taskkill.txt";
  {
    RecordInto recording(record);
    taskkill_stopper(test::test_child())(speech);
  }
  EXPECT_EQ(read_record(record).args, (json{"/F", "/T", "/PID", std::to_string(speech.pid())}));
  EXPECT_TRUE(test::ends(static_cast<DWORD>(speech.pid())));
}

TEST_F(WindowsSpeechTest, TheSystemsTaskkillEndsAProcessTree) {
  if (test::under_wine()) GTEST_SKIP() << "wine's taskkill refuses /T";
  auto spawned = platform::spawn(test::test_child(), {"out:ready", "hang"});
  ASSERT_TRUE(spawned) << spawned.error().message;
  auto killer = platform::spawn(platform::system_directory() / L"taskkill.exe",
                                taskkill_args(spawned.value().child.pid()));
  ASSERT_TRUE(killer) << killer.error().message;
  // Draining events until none remain waits for taskkill to finish before the target is checked.
  while (killer.value().events.next()) {
  }
  EXPECT_TRUE(test::ends(static_cast<DWORD>(spawned.value().child.pid())));
}

TEST_F(WindowsSpeechTest, TheSystemsPowerShellSpeaks) {
  if (test::under_wine()) GTEST_SKIP() << "wine's powershell is a stub that does nothing";
  // Uses the app's default backend; even empty text must come back as null rather than as an
  // error.
  auto const answer = speak(app_.tts_context(), {{"text", ""}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer.value(), json(nullptr));
}

}  // namespace
}  // namespace quorble::tts
