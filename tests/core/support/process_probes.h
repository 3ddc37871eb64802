#pragma once
// What the tests of child processes look for in /proc, and a bounded wait.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace quorble::test {

// Gives a hung test a way out instead of waiting for ever; nothing here is
// expected to take more than a moment.
inline constexpr auto GiveUpAfter = std::chrono::seconds{30};

template <class Pred>
bool eventually(Pred done) {
  auto const deadline = std::chrono::steady_clock::now() + GiveUpAfter;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  return true;
}

inline bool reaped(std::int64_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// A grandchild is reparented when its parent dies; whether the new parent
// collects it is outside our control, so a zombie counts as dead.
inline bool dead(std::int64_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  auto const close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace quorble::test
