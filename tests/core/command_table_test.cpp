/*
 * Tests the desktop command table of an App built without a window shell. It checks which commands
 * are registered and how each command's JSON arguments are converted, or refused, before its
 * handler runs. It also checks how answers, thrown errors and shell operations come back. Each
 * test builds a fresh App whose data, logs and Downloads directories sit under a temporary
 * directory named for the process and the test, which the destructor deletes. Most calls go
 * through the call helper, which passes the command name and arguments to test::call_command. One
 * test posts through app_.router with its own main-loop poster instead, to see which thread
 * delivers the reply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include <unistd.h>
#include <string>

#include "app/app.h"
#include "support/command_calls.h"

namespace quorble {
namespace {

using test::Outcome;

// An application without a window shell: async answers arrive on the worker
// thread, so the fixture waits for them.
class CommandTableTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (dir_, then logger_, then app_), so dir_ already holds
  // its path when the App is given directories under it. The process id and flattened test name
  // keep parallel test processes and different tests in separate directories.
  CommandTableTest()
      : dir_(std::filesystem::temp_directory_path() /
             ("quorble-commands-" + std::to_string(::getpid()) + "-" + flat_test_name())),
        logger_(log::Config{log::Level::Warn, {}, nullptr, [] { return std::chrono::system_clock::now(); }}),
        app_(logger_, AppDirs{dir_ / "data", dir_ / "logs"}) {
    app_.downloads_dir = [this] { return dir_ / "Downloads"; };  // never the user's own
    register_desktop_commands(app_);
  }
  // Deletes the whole per-test tree, including the data, logs and Downloads directories.
  ~CommandTableTest() override { std::filesystem::remove_all(dir_); }

  // Parameterised cases are named "Case/Label": one path element, so removing it removes everything.
  static std::string flat_test_name() {
    // For a parameterised case the name is like "RejectsBeforeRunning/LlmStartPlain".
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // "RejectsBeforeRunning/LlmStartPlain" becomes "RejectsBeforeRunning-LlmStartPlain", a single
    // path element under the temp directory.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
  }

  // Every command call in these tests goes through this helper, which answers synchronously even
  // for commands that run asynchronously.
  Outcome call(std::string const& name, json const& args) { return test::call_command(app_, name, args); }

  // Declared first so that it is initialised before the logger and the App that use paths under
  // it.
  std::filesystem::path dir_;
  log::Logger logger_;
  App app_;
};

// One conversion case: label becomes the test name suffix, name is the command to call, and args
// is the JSON passed as its arguments.
struct ArgCase {
  std::string label;
  std::string name;
  json args;
  // Empty: the arguments pass conversion (the command itself may still fail).
  std::string rejection;
};

// Gives each parameterised case a fresh App from CommandTableTest.
class ArgumentConversion : public CommandTableTest, public ::testing::WithParamInterface<ArgCase> {};

// Commands may still fail after conversion (no such model file, no server
// to reach); only the failures of the conversion itself matter here.
std::string conversion_error(std::string const& name, Outcome const& o) {
  // A success is never a conversion failure.
  if (o.ok) return {};
  // Only an error that begins with the command name followed by one of these markers counts. For
  // example, "llm_start: missing required argument modelId" matches the first marker. Any other
  // error, such as a missing model file, comes back as empty.
  for (auto const* marker : {": missing required argument ", ": argument ", ": arguments must be"}) {
    if (o.error.starts_with(name + marker)) return o.error;
  }
  // An unknown command name also counts as a failure of conversion.
  if (o.error == command_not_found(name)) return o.error;
  return {};
}

// Cases with an empty rejection require only that no conversion error came back, so the command
// may still fail later for its own reasons. Cases with a rejection must fail with exactly that
// text.
TEST_P(ArgumentConversion, RejectsBeforeRunning) {
  auto const& c = GetParam();
  auto const outcome = call(c.name, c.args);
  if (c.rejection.empty()) {
    EXPECT_EQ(conversion_error(c.name, outcome), "") << c.args.dump();
  } else {
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.rejection) << c.args.dump();
  }
}

// The two required llm_start strings; other cases add or override keys with the with helper.
json const StartArgs = {{"modelId", "m"}, {"modelPath", "m.gguf"}};

// Takes base by value, so StartArgs stays untouched. update overwrites keys already present; for
// example, with(StartArgs, {{"port", 70000}}) yields modelId, modelPath and port 70000.
json with(json base, json const& extra) {
  base.update(extra);
  return base;
}

// Boundary pairs: port 65535 passes, while 70000, 80.5 and "8080" all fail with the same range
// message. ctx 4294967295 passes and -1 fails. nGpuLayers 4294967296 is one past its range. A null
// optional argument is accepted, but a null required one is reported as missing. Unknown keys are
// ignored, null arguments are accepted for llm_status, and an array is refused.
INSTANTIATE_TEST_SUITE_P(
    DesktopCommands, ArgumentConversion,
    ::testing::Values(
        ArgCase{"LlmStartPlain", "llm_start", StartArgs, ""},
        ArgCase{"LlmStartNullOptionals", "llm_start", with(StartArgs, {{"port", nullptr}, {"ctx", nullptr}, {"nGpuLayers", nullptr}}), ""},
        ArgCase{"LlmStartLargestValues", "llm_start", with(StartArgs, {{"port", 65535}, {"ctx", 4294967295u}, {"nGpuLayers", 0}}), ""},
        ArgCase{"LlmStartWithoutModelId", "llm_start", {{"modelPath", "m.gguf"}}, "llm_start: missing required argument modelId"},
        ArgCase{"LlmStartNullModelId", "llm_start", {{"modelId", nullptr}, {"modelPath", "m"}},
                "llm_start: missing required argument modelId"},
        ArgCase{"LlmStartNumberModelId", "llm_start", {{"modelId", 5}, {"modelPath", "m"}}, "llm_start: argument modelId must be a string"},
        ArgCase{"LlmStartPortTooLarge", "llm_start", with(StartArgs, {{"port", 70000}}),
                "llm_start: argument port must be an integer from 0 to 65535"},
        ArgCase{"LlmStartFractionalPort", "llm_start", with(StartArgs, {{"port", 80.5}}),
                "llm_start: argument port must be an integer from 0 to 65535"},
        ArgCase{"LlmStartPortAsText", "llm_start", with(StartArgs, {{"port", "8080"}}),
                "llm_start: argument port must be an integer from 0 to 65535"},
        ArgCase{"LlmStartNegativeCtx", "llm_start", with(StartArgs, {{"ctx", -1}}),
                "llm_start: argument ctx must be an integer from 0 to 4294967295"},
        ArgCase{"LlmStartGpuLayersTooLarge", "llm_start", with(StartArgs, {{"nGpuLayers", 4294967296}}),
                "llm_start: argument nGpuLayers must be an integer from 0 to 4294967295"},
        ArgCase{"LlmStartArrayArguments", "llm_start", json::array(), "llm_start: arguments must be a JSON object"},
        ArgCase{"DownloadStartWithoutTotalBytes", "download_start", {{"modelId", "m"}, {"url", "u"}, {"fileName", "f"}},
                "download_start: missing required argument totalBytes"},
        ArgCase{"DownloadStartLargestTotalBytes", "download_start",
                {{"modelId", "m"}, {"url", "u"}, {"fileName", "f"}, {"totalBytes", 18446744073709551615u}}, ""},
        ArgCase{"DownloadStartResumeAsText", "download_start",
                {{"modelId", "m"}, {"url", "u"}, {"fileName", "f"}, {"totalBytes", 1}, {"resume", "yes"}},
                "download_start: argument resume must be a boolean"},
        ArgCase{"DownloadStatusNegativeTotalBytes", "download_status", {{"fileName", "f"}, {"totalBytes", -5}},
                "download_status: argument totalBytes must be an integer from 0 to 18446744073709551615"},
        ArgCase{"TtsSpeakNegativeRateNullLang", "tts_speak", {{"text", "hi"}, {"rate", -10}, {"lang", nullptr}}, ""},
        ArgCase{"TtsSpeakRateTooLarge", "tts_speak", {{"text", "hi"}, {"rate", 2147483648}},
                "tts_speak: argument rate must be an integer from -2147483648 to 2147483647"},
        ArgCase{"FilesSaveTextWithoutText", "files_save_text", {{"fileName", "a.txt"}}, "files_save_text: missing required argument text"},
        ArgCase{"FilesSaveTextNumberFileName", "files_save_text", {{"fileName", 7}, {"text", "t"}},
                "files_save_text: argument fileName must be a string"},
        ArgCase{"JsLogUnknownKey", "js_log", {{"level", "warn"}, {"message", "m"}, {"unknownKey", {1, 2}}}, ""},
        ArgCase{"JsLogWithoutMessage", "js_log", {{"level", "warn"}}, "js_log: missing required argument message"},
        ArgCase{"LlmStatusNullArguments", "llm_status", nullptr, ""},
        ArgCase{"CommandNamesAreCaseSensitive", "LLM_STATUS", json::object(), "command LLM_STATUS not found"},
        ArgCase{"UnknownCommand", "no_such_command", json::object(), "command no_such_command not found"}),
    [](auto const& info) { return info.param.label; });

// The registered names must match this list in exactly this alphabetical order, so adding or
// removing a desktop command means editing it here.
TEST_F(CommandTableTest, HasExactlyTheDesktopCommands) {
  std::vector<std::string> const expected{
      "download_cancel", "download_free_disk", "download_installed_bytes", "download_pause",
      "download_remove", "download_start",     "download_status",          "files_save_text", "js_log",
      "llm_start",       "llm_status",         "llm_stop",                 "system_total_ram",
      "tts_speak",       "tts_stop",           "window_theme_set"};
  EXPECT_EQ(app_.commands.names(), expected);
}

// The whole dump text is compared, so key order and every null field count, not just running being
// false.
TEST_F(CommandTableTest, LlmStatusWithNoServerEverStarted) {
  auto const outcome = call("llm_status", json::object());
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value.dump(), R"({"running":false,"port":null,"model_id":null,"ctx":null,"memory_bytes":null})");
}

// With nothing running, stopping and pausing are not errors.
TEST_F(CommandTableTest, StopAndPauseWithNothingRunningAnswerNull) {
  // One command to call, with its arguments.
  struct Call {
    char const* name;
    json args;
  };
  // js_log appears here too, because it likewise answers null on success.
  for (auto const& c : {Call{"llm_stop", json::object()}, Call{"download_pause", {{"modelId", "none"}}},
                        Call{"tts_stop", json::object()}, Call{"js_log", {{"level", "info"}, {"message", "m"}}}}) {
    auto const outcome = call(c.name, c.args);
    EXPECT_TRUE(outcome.ok) << c.name << ": " << outcome.error;
    EXPECT_TRUE(outcome.value.is_null()) << c.name;
  }
}

// The probe requires n within U16Range. Both 70000 and a missing n are refused during conversion,
// so runs stays 0; n = 1 passes and runs the handler exactly once.
TEST_F(CommandTableTest, RejectedCallDoesNotRunTheHandler) {
  int runs = 0;
  app_.commands.add({"probe", {required_int("n", U16Range)}, Runs::Async, [&runs](json const&) -> Result<json> {
                       ++runs;
                       return json(nullptr);
                     }});
  EXPECT_FALSE(call("probe", {{"n", 70000}}).ok);
  EXPECT_FALSE(call("probe", json::object()).ok);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(call("probe", {{"n", 1}}).ok);
  EXPECT_EQ(runs, 1);
}

// The poster only queues tasks, and nothing runs them until the test does, so the reply callback
// can only fire on the test thread.
TEST_F(CommandTableTest, AsyncAnswerIsPostedToTheMainLoop) {
  std::vector<std::function<void()>> main_queue;
  std::mutex queue_mutex;
  app_.set_main_poster([&](std::function<void()> task) {
    std::lock_guard lock(queue_mutex);
    main_queue.push_back(std::move(task));
  });
  std::promise<std::thread::id> answered_on;
  app_.commands.add({"slow", {}, Runs::Async, [](json const&) -> Result<json> { return json(1); }});
  // Calls the router directly rather than the call helper, so the test decides which thread runs
  // the reply.
  app_.router.call("slow", json::object(), [&](Result<json>) { answered_on.set_value(std::this_thread::get_id()); });
  // The worker hands the reply over instead of answering itself.
  for (;;) {
    std::lock_guard lock(queue_mutex);
    if (!main_queue.empty()) break;
  }
  // Running the posted task here sets the promise. The thread id it records then matches this
  // thread, which shows the worker did not invoke the callback itself.
  main_queue.front()();
  EXPECT_EQ(answered_on.get_future().get(), std::this_thread::get_id());
}

// The thrown message is prefixed with the command name and ": ", giving "boom: bad".
TEST_F(CommandTableTest, ThrowingHandlerAnswersWithItsMessage) {
  app_.commands.add({"boom", {}, Runs::Sync, [](json const&) -> Result<json> { throw std::runtime_error("bad"); }});
  auto const outcome = call("boom", json::object());
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "boom: bad");
}

// Shell operations are added to app_.shell_operations and called through the same helper as
// commands. window.unminimize has a handler yet is still refused, so registering an operation does
// not permit it. Unregistered names get "not allowed", while window.maximize gets a different "not
// supported" error.
TEST_F(CommandTableTest, ShellOperationsAreCheckedAgainstThePermissionTable) {
  int minimised = 0;
  app_.shell_operations.add({"window.minimize", {}, Runs::Sync, [&](json const&) -> Result<json> {
                               ++minimised;
                               return json(nullptr);
                             }});
  app_.shell_operations.add({"window.unminimize", {}, Runs::Sync, [](json const&) -> Result<json> { return json(nullptr); }});

  EXPECT_TRUE(call("window.minimize", json::object()).ok);
  EXPECT_EQ(minimised, 1);
  struct Refused {
    char const* name;
    char const* error;
  };
  for (auto const& r : {Refused{"window.unminimize", "window.unminimize not allowed"},
                        Refused{"window.set_focus", "window.set_focus not allowed"},
                        Refused{"window.set_size", "window.set_size not allowed"},
                        Refused{"window.show", "window.show not allowed"},
                        Refused{"nosuch.thing", "nosuch.thing not allowed"},
                        Refused{"window.maximize", "window.maximize is not supported by this window shell"}}) {
    auto const outcome = call(r.name, json::object());
    EXPECT_FALSE(outcome.ok) << r.name;
    EXPECT_EQ(outcome.error, r.error);
  }
}

}  // namespace
}  // namespace quorble
