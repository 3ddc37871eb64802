#pragma once
// The host's log: records at or above a threshold go once to standard output
// and once to every distinct log file. Lines look like
//   [2025-01-31][08:05:09][quorble_desktop_lib][WARN] message
// with date and time in UTC. A record is always exactly one line.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorble::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };

// Targets follow the library's modules.
inline constexpr std::string_view TargetLib = "quorble_desktop_lib";
inline constexpr std::string_view TargetLlm = "quorble_desktop_lib::llm";
inline constexpr std::string_view TargetDownload = "quorble_desktop_lib::download";
inline constexpr std::string_view TargetTts = "quorble_desktop_lib::tts";

// A file found larger than this when logging starts is discarded and begun anew.
inline constexpr std::uintmax_t MaxFileBytes = 40000;

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct Config {
  Level threshold = Level::Warn;
  // File targets in order; names that resolve to one file are written once.
  std::vector<std::filesystem::path> files;
  // Standard output target; null for none.
  std::FILE* console = stdout;
  Clock clock = [] { return std::chrono::system_clock::now(); };
};

// One record's message is cut beyond this many bytes (after escaping), so
// that no single record can grow the log without bound.
inline constexpr std::size_t MaxRecordBytes = 16 * 1024;

std::string_view level_name(Level level);
// The message as it goes into a line: control characters escaped ("\n",
// "\x1b"), so that no text can start a record of its own, and cut at
// `max_bytes` with a note of the whole length.
std::string record_text(std::string_view message, std::size_t max_bytes = MaxRecordBytes);
std::string format_line(std::chrono::system_clock::time_point when, std::string_view target, Level level,
                        std::string_view message);

class Logger {
 public:
  explicit Logger(Config config);
  ~Logger();
  Logger(Logger const&) = delete;
  Logger& operator=(Logger const&) = delete;

  [[nodiscard]] bool enabled(Level level) const { return level <= config_.threshold; }
  void write(Level level, std::string_view target, std::string_view message);

  void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
  void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
  void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
  void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  Config config_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<std::FILE, FileCloser>> files_;
};

// The process-wide logger used by code that has no application at hand (the
// window shell). Before install() records go to a console-only logger.
Logger& global();
void install(std::unique_ptr<Logger> logger);

}  // namespace quorble::log
