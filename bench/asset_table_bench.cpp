// Time to look up and decompress the assets of the first page load, and of
// every key, from the embedded table of the real build.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/assets.h"
#include "lib/log.h"

using namespace quorble;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Rounds = 200;

double micros_per_round(auto&& work) {
  auto const start = Clock::now();
  for (int i = 0; i < Rounds; ++i) work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / Rounds;
}

}  // namespace

int main() {
  log::Logger logger(log::Config{log::Level::Warn, {}, nullptr, [] { return std::chrono::system_clock::now(); }});
  assets::AssetServer const server(assets::embedded_assets(), logger);

  // What the first load asks for: the page, then every script and style it names.
  auto const page = server.serve("/");
  if (!page) return std::fprintf(stderr, "%s\n", page.error().message.c_str()), 1;
  std::string const html(page.value().bytes.begin(), page.value().bytes.end());
  std::vector<std::string> first_load{"/"};
  for (std::size_t at = 0; (at = html.find("=\"/assets/", at)) != std::string::npos;) {
    auto const start = at + 2;
    auto const end = html.find('"', start);
    first_load.push_back(html.substr(start, end - start));
    at = end;
  }
  std::size_t first_bytes = 0;
  for (auto const& path : first_load) first_bytes += server.serve(path).value().bytes.size();

  double const first = micros_per_round([&] {
    for (auto const& path : first_load) (void)server.serve(path);
  });
  double const every = micros_per_round([&] { (void)server.serve_every_key(); });
  double const lookup = micros_per_round([&] {
    for (auto const& path : first_load) (void)server.find(path);
  });

  std::printf("first page load: %zu requests, %zu bytes: %.1f us to look up and decompress (lookups alone %.2f us)\n",
              first_load.size(), first_bytes, first, lookup);
  std::printf("every key (%zu): %.1f us\n", assets::embedded_assets().entries.size(), every);
  return 0;
}
