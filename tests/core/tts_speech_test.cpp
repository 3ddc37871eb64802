#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_probes.h"
#include "app/app.h"
#include "tts/espeak_speech.h"
#include "tts/speech.h"
#include "tts/speech_outcome.h"
#include "support/test_files.h"

namespace quorble::tts {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path const FakeChild = QUORBLE_FAKE_CHILD;

using test::dead;
using test::eventually;
using test::GiveUpAfter;

std::chrono::system_clock::time_point fixed_time() {
  using namespace std::chrono;
  return sys_days{year{2025} / January / 31} + 8h + 5min + 9s;
}

std::string const WarnPrefix = "[2025-01-31][08:05:09][quorble_desktop_lib::tts][WARN] ";

// An application without a window whose speech program is the fake child:
// each text is spoken by the fake child running the actions given for it.
class TtsSpeechTest : public ::testing::Test {
 protected:
  TtsSpeechTest()
      : root_(test::make_temp_dir("quorble-tts")),
        logger_(log::Config{log::Level::Warn, {root_ / "host.log"}, nullptr, fixed_time}),
        app_(logger_, AppDirs{root_ / "data", root_ / "logs"}) {
    app_.tts.backend = [this](SpeechRequest const& request) -> Result<LaunchPlan> {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      auto plan = plans_[request.text];
      plan.program = FakeChild;
      plan.stdin_text = request.text;
      return plan;
    };
  }

  ~TtsSpeechTest() override {
    // Whatever a failed test left speaking is ended and waited for.
    (void)tts::stop(app_.tts_context());
    for (auto& call : calls_) {
      if (call.valid()) call.wait_for(GiveUpAfter);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // `failure_line` reads the fake's standard error as the real program's
  // would be read.
  void speak_as(std::string const& text, std::vector<std::string> actions, FailureLine failure_line = {}) {
    std::lock_guard lock(mutex_);
    plans_[text] = LaunchPlan{{}, std::move(actions), {}, std::move(failure_line)};
  }

  std::shared_future<Result<json>> speak_async(json args) {
    calls_.push_back(std::async(std::launch::async, [this, args] { return tts::speak(app_.tts_context(), args); }).share());
    return calls_.back();
  }

  static Result<json> answer(std::shared_future<Result<json>> const& call) {
    if (call.wait_for(GiveUpAfter) != std::future_status::ready) return fail("no answer");
    return call.get();
  }

  static void expect_null(Result<json> const& r) {
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r.value(), json(nullptr));
  }

  std::string log_text() const {
    std::ifstream in(root_ / "host.log");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The pid the fake child's grandchild wrote, once it has.
  std::int64_t grandchild_pid(fs::path const& file) const {
    EXPECT_TRUE(eventually([&] { return fs::exists(file); })) << file;
    std::int64_t pid = 0;
    std::ifstream(file) >> pid;
    return pid;
  }

  fs::path root_;
  log::Logger logger_;
  App app_;
  std::mutex mutex_;
  std::map<std::string, LaunchPlan> plans_;
  std::vector<SpeechRequest> requests_;
  std::vector<std::shared_future<Result<json>>> calls_;
};

struct OutputCase {
  std::string text;
  std::vector<std::string> actions;
  std::string log;
};

// Standard error's lines stay one record: on one line of the log, its line
// ends escaped.
TEST_F(TtsSpeechTest, AnswersNullOnceSpokenAndLogsStandardErrorAsOneWarning) {
  std::string const Replacement = "\xEF\xBF\xBD";
  for (auto const& c : {
           // The text arrives on standard input, whole.
           OutputCase{" \n line one\nline two \xE2\x9C\x93 \n\n", {"err-stdin"},
                      WarnPrefix + "[tts] line one\\nline two \xE2\x9C\x93\n"},
           OutputCase{"bytes", {"err:voices: \\xff", "err:failed"}, WarnPrefix + "[tts] voices: " + Replacement + "\\nfailed\n"},
           OutputCase{"blank", {"err: \\t ", "err:"}, ""},
           OutputCase{"", {"err-stdin"}, ""},
       }) {
    speak_as(c.text, c.actions);
    auto const logged_before = log_text().size();  // the logger keeps its file open
    expect_null(tts::speak(app_.tts_context(), {{"text", c.text}}));
    EXPECT_EQ(log_text().substr(logged_before), c.log) << c.text;
  }
}

// How a run that did not speak is answered, so that the page can say why
// instead of leaving the user in silence.
struct OutcomeCase {
  std::string name;
  std::vector<std::string> actions;
  FailureLine failure_line;
  std::optional<std::string> failure;  // null: answered null
};

void PrintTo(OutcomeCase const& c, std::ostream* os) { *os << c.name; }

class TtsSpeechOutcome : public TtsSpeechTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(TtsSpeechOutcome, AnswersNullOrWhyNothingWasSpoken) {
  auto const& c = GetParam();
  speak_as("text", c.actions, c.failure_line);
  auto const r = tts::speak(app_.tts_context(), {{"text", "text"}});
  if (!c.failure) return expect_null(r);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, *c.failure);
}

std::string const AlsaNoDevice = "err:ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default";
std::string const LongLine(1000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Runs, TtsSpeechOutcome,
    ::testing::Values(
        OutcomeCase{"EspeakClean", {"exit:0"}, espeak_failure, std::nullopt},
        OutcomeCase{"EspeakWithoutASoundDevice",
                    {AlsaNoDevice, "err:error: No such file or directory", "err:error: second", "exit:0"},
                    espeak_failure,
                    "audio output failed: No such file or directory"},
        // The sound system's chatter also comes while speech plays.
        OutcomeCase{"EspeakWithOnlyAWarning",
                    {"err:ALSA lib pcm_dmix.c:1032:(snd_pcm_dmix_open) unable to open slave", "exit:0"},
                    espeak_failure,
                    std::nullopt},
        OutcomeCase{"EspeakOwnErrorWithStatus",
                    {"err:Error: The specified espeak-ng voice does not exist.", "exit:1"},
                    espeak_failure,
                    "Error: The specified espeak-ng voice does not exist."},
        OutcomeCase{"ErrorLineEscaped", {"err:error: bad \x1b[31m red"}, espeak_failure,
                    "audio output failed: bad \\x1b[31m red"},
        OutcomeCase{"ErrorLineCut", {"err:error: " + LongLine}, espeak_failure,
                    "audio output failed: " + std::string(MaxReasonBytes - 21, 'x') + " [cut: 1021 bytes in all]"},
        OutcomeCase{"StatusWithoutOutput", {"exit:2"}, {}, "speech program exited with code 2"},
        OutcomeCase{"StatusAfterOutput", {"err:first", "err:last said", "err: ", "exit:2"}, {}, "last said"},
        OutcomeCase{"KilledFromOutside", {"err:speaking", "raise:9"}, {}, "speech program ended by signal 9"},
        // The Windows script: a failed first synthesizer is no failure while
        // the second speaks; both failing exits with status 1.
        OutcomeCase{"ScriptFallbackSpoke",
                    {"err:winrt voices: en-US", "err:winrt failed: no winrt voice for 'xx'", "err:sapi voices: en-US"},
                    {},
                    std::nullopt},
        OutcomeCase{"ScriptBothFailed",
                    {"err:winrt voices: ", "err:winrt failed: boom", "err:sapi voices: ",
                     "err:sapi failed: no audio device", "exit:1"},
                    {},
                    "sapi failed: no audio device"}),
    [](auto const& info) { return info.param.name; });

struct ArgsCase {
  json args;
  std::string lang;
  std::int32_t rate;
};

TEST_F(TtsSpeechTest, BackendGetsTheRateClampedAndTheLanguageFiltered) {
  std::vector<ArgsCase> const cases{
      {{{"text", "a"}}, "", 0},
      {{{"text", "b"}, {"rate", 20}, {"lang", "es-419"}}, "es-", 10},
      {{{"text", "c"}, {"rate", -12}, {"lang", "e'n"}}, "en", -10},
      {{{"text", "d"}, {"rate", -3}, {"lang", "en_US"}}, "enUS", -3},
  };
  for (auto const& c : cases) expect_null(tts::speak(app_.tts_context(), c.args));
  ASSERT_EQ(requests_.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(requests_[i].text, cases[i].args.at("text").get<std::string>());
    EXPECT_EQ(requests_[i].lang, cases[i].lang) << i;
    EXPECT_EQ(requests_[i].rate, cases[i].rate) << i;
  }
}

TEST_F(TtsSpeechTest, NewerRequestKillsTheRunningSpeechWithEverythingItStarted) {
  auto const marker = root_ / "first.pid";
  speak_as("first", {"grandchild:" + marker.string(), "hang"});
  speak_as("second", {"err:second spoken"});

  auto const first = speak_async({{"text", "first"}});
  auto const grandchild = grandchild_pid(marker);
  expect_null(tts::speak(app_.tts_context(), {{"text", "second"}}));
  expect_null(answer(first));
  EXPECT_TRUE(eventually([&] { return dead(grandchild); })) << grandchild;
  EXPECT_EQ(log_text(), WarnPrefix + "[tts] second spoken\n");
}

TEST_F(TtsSpeechTest, StopKillsTheRunningSpeechWithEverythingItStarted) {
  auto const marker = root_ / "long.pid";
  speak_as("long", {"grandchild:" + marker.string(), "hang"});

  auto const running = speak_async({{"text", "long"}});
  auto const grandchild = grandchild_pid(marker);
  expect_null(tts::stop(app_.tts_context()));
  expect_null(answer(running));
  EXPECT_TRUE(eventually([&] { return dead(grandchild); })) << grandchild;
  expect_null(tts::stop(app_.tts_context()));
}

TEST_F(TtsSpeechTest, StopWithNothingSpeakingAnswersNull) { expect_null(tts::stop(app_.tts_context())); }

// A stop that arrives while the speech program is being started must still
// end it, or that speech would play on to its end.
TEST_F(TtsSpeechTest, StopWhileTheProgramStartsEndsItOnceStarted) {
  speak_as("late", {"hang"});
  app_.tts.launch = [this](LaunchPlan const& plan) {
    (void)tts::stop(app_.tts_context());
    return launch_speech(plan);
  };
  expect_null(answer(speak_async({{"text", "late"}})));
}

TEST_F(TtsSpeechTest, MissingProgramAnswersTheSystemErrorAndLeavesNothingRecorded) {
  app_.tts.backend = [this](SpeechRequest const& request) -> Result<LaunchPlan> {
    return LaunchPlan{root_ / "no-such-speech-program", {}, request.text, {}};
  };
  auto const r = tts::speak(app_.tts_context(), {{"text", "hello"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, std::strerror(ENOENT));
  expect_null(tts::stop(app_.tts_context()));
}

// Written to the null device: nothing is heard, and a clean run of the real
// program leaves no warning. An unknown voice is its own failure to report.
TEST_F(TtsSpeechTest, EspeakSpeaksToTheNullDeviceAndReportsAnUnknownVoice) {
  char const* path = std::getenv("PATH");
  auto const espeak = find_program(EspeakProgram, path == nullptr ? "" : path);
  if (!espeak) GTEST_SKIP() << "espeak-ng is not installed";
  app_.tts.backend = [program = espeak.value()](SpeechRequest const& request) -> Result<LaunchPlan> {
    return espeak_plan(request, program, fs::path("/dev/null"));
  };

  expect_null(tts::speak(app_.tts_context(), {{"text", "Hello, world.\nA second line."}, {"rate", 5}, {"lang", "en-US"}}));
  EXPECT_EQ(log_text(), "");

  auto const unknown = tts::speak(app_.tts_context(), {{"text", "Hello"}, {"lang", "en_US"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Error: The specified espeak-ng voice does not exist.");
  EXPECT_EQ(log_text(), WarnPrefix + "[tts] Error: The specified espeak-ng voice does not exist.\n");
}

// Sets an environment variable for the programs a test starts, and puts the
// old value back.
class ScopedEnv {
 public:
  ScopedEnv(char const* name, std::string const& value) : name_(name) {
    if (char const* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(ScopedEnv const&) = delete;
  ScopedEnv& operator=(ScopedEnv const&) = delete;

 private:
  char const* name_;
  std::optional<std::string> old_;
};

// The real program on a machine without a sound device: neither PulseAudio
// nor ALSA can be opened. It exits 0; the answer still says it was not heard.
TEST_F(TtsSpeechTest, EspeakWithoutASoundDeviceAnswersThatTheAudioOutputFailed) {
  char const* path = std::getenv("PATH");
  auto const espeak = find_program(EspeakProgram, path == nullptr ? "" : path);
  if (!espeak) GTEST_SKIP() << "espeak-ng is not installed";
  app_.tts.backend = [program = espeak.value()](SpeechRequest const& request) -> Result<LaunchPlan> {
    return espeak_plan(request, program);
  };
  test::spit(root_ / "empty-alsa.conf", "");
  ScopedEnv const no_pulse("PULSE_SERVER", "unix:" + (root_ / "no-pulse-server").string());
  ScopedEnv const no_alsa("ALSA_CONFIG_PATH", (root_ / "empty-alsa.conf").string());

  auto const r = tts::speak(app_.tts_context(), {{"text", "Hello"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "audio output failed: No such file or directory");
  EXPECT_NE(log_text().find("[tts] "), std::string::npos);
}

// Speech is really produced: the same program written to a file instead of
// the sound card gives a WAV whose samples are not silence, and a faster
// rate gives a shorter one.
TEST_F(TtsSpeechTest, EspeakProducesAudibleSpeechAtTheRequestedRate) {
  char const* path = std::getenv("PATH");
  auto const espeak = find_program(EspeakProgram, path == nullptr ? "" : path);
  if (!espeak) GTEST_SKIP() << "espeak-ng is not installed";
  auto const spoken_bytes = [&](int rate) {
    auto const wav = root_ / ("speech-" + std::to_string(rate + 100) + ".wav");
    app_.tts.backend = [program = espeak.value(), wav](SpeechRequest const& request) -> Result<LaunchPlan> {
      return espeak_plan(request, program, wav);
    };
    expect_null(tts::speak(app_.tts_context(), {{"text", "The quick brown fox jumps over the lazy dog."}, {"rate", rate}}));
    std::ifstream in(wav, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t WavHeaderBytes = 44;
    EXPECT_GT(bytes.size(), WavHeaderBytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    long long loud_samples = 0;
    for (std::size_t i = WavHeaderBytes; i + 1 < bytes.size(); i += 2) {
      auto const sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
      if (sample > 1000 || sample < -1000) ++loud_samples;
    }
    EXPECT_GT(loud_samples, 1000) << "rate " << rate;
    return bytes.size();
  };
  auto const slow = spoken_bytes(-5);
  auto const fast = spoken_bytes(10);
  EXPECT_LT(fast, slow);
  EXPECT_EQ(log_text(), "");
}

}  // namespace
}  // namespace quorble::tts
