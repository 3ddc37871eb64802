// The two halves of the download benchmark:
//   download_bench serve FILE                 serves FILE at /model.bin on 127.0.0.1, prints the port, runs until killed
//   download_bench fetch URL DATA_DIR SHA256 TOTAL
//                                             downloads URL through the downloader into DATA_DIR's models
//                                             directory, verifying SHA256; prints the answer
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "download/downloader.h"
#include "support/loopback_http_server.h"

using namespace quorble;

namespace {

int serve(char const* file) {
  test::LoopbackHttpServer server;
  server.add("/model.bin", {.body_file = file});
  std::printf("%u\n", server.port());
  std::fflush(stdout);
  for (;;) ::pause();
}

int fetch(char const* url, char const* data_dir, char const* sha256, char const* total) {
  log::Logger logger(log::Config{log::Level::Warn, {}, stderr, [] { return std::chrono::system_clock::now(); }});
  App app(logger, AppDirs{data_dir, std::string(data_dir) + "/logs"});
  json const args{{"modelId", "bench"},
                  {"url", url},
                  {"fileName", "model.gguf"},
                  {"totalBytes", std::strtoull(total, nullptr, 10)},
                  {"sha256", sha256}};
  auto const answer = download::start(app.download_context(), args);
  if (!answer) {
    std::fprintf(stderr, "download failed: %s\n", answer.error().message.c_str());
    return 1;
  }
  std::printf("%s\n", answer.value().dump().c_str());
  return answer.value()["kind"] == "completed" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && argc == 3) return serve(argv[2]);
  if (mode == "fetch" && argc == 6) return fetch(argv[2], argv[3], argv[4], argv[5]);
  std::fprintf(stderr, "usage: %s serve FILE | fetch URL DATA_DIR SHA256 TOTAL\n", argv[0]);
  return 2;
}
