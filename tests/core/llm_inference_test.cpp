// Local inference end to end through the desktop commands: the llama-server
// the build placed, started by the supervisor on the small shared model,
// streams a chat completion over loopback HTTP as the web client reads it.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "llm/supervisor.h"
#include "support/test_files.h"

namespace quorble {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path const SidecarDir = QUORBLE_SIDECAR_DIR;
fs::path const TestModel = QUORBLE_TEST_MODEL;

// A safety net for a server that never comes up, not a performance bound:
// loading the model takes a few seconds.
constexpr auto GiveUpAfter = 60s;

template <class Pred>
bool eventually(Pred done) {
  auto const deadline = std::chrono::steady_clock::now() + GiveUpAfter;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Ending, at least: a process whose main thread is a zombie may still be
// tearing down its other threads.
bool running(std::int64_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  std::string line;
  std::getline(stat, line);
  auto const close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// Gone for good: the host reaps its child once all of it has exited.
bool reaped(std::int64_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

struct Response {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;
};

size_t append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

Response http(std::string const& method, std::string const& url, std::string const& body = {}) {
  Response r;
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.headers);
  if (method == "POST") {
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  }
  r.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return r;
}

// The "data:" payloads of a server-sent event stream, in order.
std::vector<std::string> sse_data(std::string const& stream, std::string& malformed) {
  std::vector<std::string> data;
  std::size_t at = 0;
  while (at < stream.size()) {
    auto const end = stream.find("\n\n", at);
    if (end == std::string::npos) {
      malformed = "unterminated event: " + stream.substr(at);
      break;
    }
    auto const event = stream.substr(at, end - at);
    if (event.rfind("data: ", 0) != 0) malformed = "not a data event: " + event;
    data.push_back(event.substr(6));
    at = end + 2;
  }
  return data;
}

class LlmInferenceTest : public ::testing::Test {
 protected:
  LlmInferenceTest()
      : root_(test::make_temp_dir("quorble-inference")),
        console_(std::tmpfile()),
        logger_(log::Config{log::Level::Info, {}, console_, [] { return std::chrono::system_clock::now(); }}),
        app_(logger_, AppDirs{root_ / "data", root_ / "logs"}) {
    register_desktop_commands(app_);
    app_.sidecar_dir = SidecarDir;
  }

  ~LlmInferenceTest() override {
    llm::shutdown_server(app_.llm, logger_);
    std::fclose(console_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void SetUp() override {
    // Missing set-up must fail loudly: scripts/setup.sh installs what this needs.
    ASSERT_TRUE(fs::is_regular_file(TestModel)) << "the test model is missing: " << TestModel;
    ASSERT_TRUE(fs::is_regular_file(SidecarDir / "llama-server"))
        << "the build did not place llama-server in " << SidecarDir;
    fs::create_directories(app_.dirs.models());
    fs::create_symlink(TestModel, app_.dirs.models() / "stories260K.gguf");
  }

  Result<json> call(std::string const& name, json const& args) {
    std::promise<Result<json>> done;
    app_.router.call(name, args, [&done](Result<json> r) { done.set_value(std::move(r)); });
    return done.get_future().get();
  }

  // What the host logged, the server's own output included.
  std::string host_log() {
    std::fflush(console_);
    std::rewind(console_);
    std::ostringstream text;
    char buffer[4096];
    while (auto const n = std::fread(buffer, 1, sizeof buffer, console_)) text.write(buffer, std::streamsize(n));
    std::fseek(console_, 0, SEEK_END);
    return text.str();
  }

  fs::path root_;
  std::FILE* console_;
  log::Logger logger_;
  App app_;
};

TEST_F(LlmInferenceTest, StartedServerStreamsAChatCompletionUntilStopped) {
  auto const started = call("llm_start", {{"modelId", "stories"}, {"modelPath", "stories260K.gguf"}});
  ASSERT_TRUE(started) << started.error().message;
  auto const port = started.value().at("port").get<int>();
  auto const pid = started.value().at("pid").get<std::int64_t>();
  auto const base = "http://127.0.0.1:" + std::to_string(port);

  // Ends early when the server dies, so a broken install shows its own error.
  bool const healthy = eventually([&] { return !running(pid) || http("GET", base + "/health").status == 200; });
  ASSERT_TRUE(healthy && running(pid)) << "llama-server never became healthy; host log:\n" << host_log();
  auto status = call("llm_status", json::object()).value();
  // The loaded model holds memory; how much depends on the machine.
  EXPECT_TRUE(status.at("memory_bytes").is_number_unsigned()) << status.dump();
  status.erase("memory_bytes");
  EXPECT_EQ(status, (json{{"running", true}, {"port", port}, {"model_id", "stories"}, {"ctx", 4096}}));
  // The page reads the context the server runs with, to size its answers.
  auto const props = http("GET", base + "/props");
  ASSERT_EQ(props.status, 200) << props.body;
  EXPECT_EQ(json::parse(props.body).at("default_generation_settings").at("n_ctx"), 4096) << props.body;

  json const request = {
      {"model", "stories"},
      {"messages", {{{"role", "system"}, {"content", "You tell short stories."}},
                    {{"role", "user"}, {"content", "Tell me a story about a cat."}}}},
      {"stream", true},
      // Greedy, so every run reads the same story.
      {"temperature", 0},
      {"max_tokens", 40}};
  auto const reply = http("POST", base + "/v1/chat/completions", request.dump());
  ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The web client calls from its page's own origin.
  EXPECT_NE(reply.headers.find("Access-Control-Allow-Origin: *"), std::string::npos) << reply.headers;

  std::string malformed;
  auto const events = sse_data(reply.body, malformed);
  EXPECT_EQ(malformed, "");
  ASSERT_GE(events.size(), 3u) << reply.body;
  EXPECT_EQ(events.back(), "[DONE]");
  std::string text;
  int pieces = 0;
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    auto const chunk = json::parse(events[i]);
    auto const& delta = chunk.at("choices").at(0).at("delta");
    if (delta.contains("content")) {
      text += delta.at("content").get<std::string>();
      ++pieces;
    }
  }
  EXPECT_GE(pieces, 2) << reply.body;
  // Text from a model, not placeholders: words with letters, spaces between them.
  EXPECT_GE(text.size(), 20u) << text;
  EXPECT_NE(text.find(' '), std::string::npos) << text;
  EXPECT_NE(text.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << text;
  auto const last = json::parse(events[events.size() - 2]);
  EXPECT_TRUE(last.at("choices").at(0).at("finish_reason").is_string()) << last.dump();
  // The page shows the answer's speed from the server's own timing.
  EXPECT_GT(last.at("timings").at("predicted_per_second").get<double>(), 0.0) << last.dump();
  EXPECT_GT(last.at("timings").at("predicted_n").get<int>(), 0) << last.dump();

  auto const bad = http("POST", base + "/v1/chat/completions", R"({"messages": []})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_NE(bad.body.find("messages"), std::string::npos) << bad.body;

  auto const stopped = call("llm_stop", json::object());
  ASSERT_TRUE(stopped) << stopped.error().message;
  EXPECT_TRUE(eventually([&] { return reaped(pid); })) << "llama-server pid " << pid << " still runs";
  EXPECT_EQ(http("GET", base + "/health").code, CURLE_COULDNT_CONNECT);
}

}  // namespace
}  // namespace quorble
