/*
 * Starts the supervised server with a model path relative to the roaming models directory. It
 * checks that the child receives the resolved absolute path together with fixed host, port and
 * context-size arguments. It then checks that a missing model file is refused with its full path
 * in the message. The test child, copied under the sidecar's name, stands in for the server.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "llm/supervisor.h"
#include "support/temp_dir.h"
#include "support/test_child.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;

// llama-server is the stand-in here; it records the arguments it was given.
TEST(WindowsSupervisor, RelativeModelPathResolvesUnderTheRoamingModelsDirectory) {
  test::TempDir dir;
  fs::copy_file(test::test_child(), dir.path() / "llama-server.exe");
  log::Logger logger(log::Config{log::Level::Warn, {}, nullptr});
  App app(logger, platform::app_dirs());
  register_desktop_commands(app);
  // Pointing sidecar_dir at the temporary directory makes the supervisor find the copied test
  // child.
  app.sidecar_dir = dir.path();
  // The process id keeps concurrent runs from sharing a model file, and the non-ASCII UTF-8 bytes
  // check the conversion to a wide path.
  std::string const name = "wine-test-" + std::to_string(::GetCurrentProcessId()) + "-m\xc3\xb6.gguf";
  auto const model = app.dirs.models() / test::from_utf8(name);
  fs::create_directories(app.dirs.models());
  std::ofstream(model) << "gguf";

  auto const record = dir.path() / "args.txt";
  {
    // While recording is in scope, the started child writes its arguments into args.txt.
    test::RecordInto recording(record);
    auto const started = llm::start(app.llm_context(), {{"modelId", "m"}, {"modelPath", name}, {"port", 8080}});
    ASSERT_TRUE(started) << started.error().message;
    EXPECT_EQ(started.value()["port"], 8080);
    auto const pid = static_cast<DWORD>(started.value()["pid"].get<std::uint32_t>());
    EXPECT_TRUE(test::ends(pid));
  }
  (void)llm::stop(app.llm_context());
  auto const recorded = test::slurp(record);
  // Each start appends one line to the record, so the first line belongs to this start.
  auto const args = json::parse(recorded.substr(0, recorded.find('\n')));
  EXPECT_EQ(args, (json{"--model", test::utf8(model), "--host", "127.0.0.1", "--port", "8080", "--ctx-size", "4096"}));
  fs::remove(model);

  auto const missing = llm::start(app.llm_context(), {{"modelId", "m"}, {"modelPath", "no-such-model.gguf"}});
  ASSERT_FALSE(missing);
  // The error names the path resolved under the models directory, not the relative name that was
  // given.
  EXPECT_EQ(missing.error().message, "model file not found: " + test::utf8(app.dirs.models() / "no-such-model.gguf"));
}

}  // namespace
}  // namespace quorble
