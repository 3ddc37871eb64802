/*
 * Formats log records into single UTC-stamped lines and writes each to the console and to every
 * distinct file a Logger opened at construction. record_text escapes control characters and cuts
 * long messages at a UTF-8 character boundary; format_line wraps the result with timestamp, target
 * and level name. Logger::write filters by threshold before formatting and holds a mutex only
 * around the writes, flushing each target after its line. A process-wide slot holds a console-only
 * logger until install replaces it.
 */
#include "lib/log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace quorble::log {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  // Reached only by a Level value outside the enumerators, such as one cast from an integer.
  return "TRACE";
}

namespace {

// The text a byte is written as: itself, or an escape for a control character.
std::string_view written_as(char const& byte, char (&escape)[5]) {
  // Cast first so bytes 0x80 and above, parts of UTF-8 characters, are not negative and pass the
  // printable test below unchanged.
  auto const c = static_cast<unsigned char>(byte);
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  // The one-byte view points at the caller's byte itself, so that byte must outlive the returned
  // view.
  if (c >= 0x20 && c != 0x7f) return {&byte, 1};
  // Other control bytes become four characters, e.g. 0x1b gives \x1b; with the terminator that
  // fills the five-byte buffer exactly.
  std::snprintf(escape, sizeof escape, "\\x%02x", c);
  return escape;
}

bool continues_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string record_text(std::string_view message, std::size_t max_bytes) {
  std::string out;
  out.reserve(std::min(message.size(), max_bytes));
  std::size_t taken = 0;
  // taken ends as the index of the first byte not written, or message.size() when all fit.
  for (char escape[5]; taken < message.size(); ++taken) {
    auto const text = written_as(message[taken], escape);
    // A whole escape is dropped rather than split: with max_bytes 5 and "abcd\n", "abcd" fits but
    // the two-byte \n would make 6, so the loop stops.
    if (out.size() + text.size() > max_bytes) break;
    out += text;
  }
  if (taken == message.size()) return out;
  // Never half a character: the bytes of one the cut went through go too.
  while (taken > 0 && continues_a_character(message[taken])) {
    --taken;
    // Popping one output byte per input byte is exact because bytes of multibyte characters are
    // written unescaped, one for one.
    out.pop_back();
  }
  // The note comes after the cut, so a cut message can exceed max_bytes by the note's length.
  out += " [cut: " + std::to_string(message.size()) + " bytes in all]";
  return out;
}

std::string format_line(std::chrono::system_clock::time_point when, std::string_view target, Level level,
                        std::string_view message) {
  std::time_t const seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char stamp[32];
  // The stamp is 22 characters plus terminator, within the 32-byte buffer; sub-second precision is
  // dropped.
  std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &utc);
  std::string line;
  line.reserve(64 + target.size() + message.size());
  line += stamp;
  line += '[';
  line += target;
  line += "][";
  line += level_name(level);
  line += "] ";
  // Escaping here keeps each record to one line: the only raw newline is the one appended next.
  line += record_text(message);
  line += '\n';
  return line;
}

namespace {

// Two target names can be one file (case-insensitive file systems): open each
// distinct file once so a record is never doubled.
bool same_file_as_any(std::filesystem::path const& path, std::vector<std::filesystem::path> const& opened) {
  for (auto const& other : opened) {
    std::error_code ec;
    // An error, such as a path that does not exist yet, counts as a different file.
    if (std::filesystem::equivalent(path, other, ec)) return true;
  }
  return false;
}

}  // namespace

Logger::Logger(Config config) : config_(std::move(config)) {
  std::vector<std::filesystem::path> opened;
  for (auto const& path : config_.files) {
    std::error_code ec;
    // Failures here are ignored; they show up as fopen failing below, and that path is skipped.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (same_file_as_any(path, opened)) continue;
    // A missing file sets the error code and so counts as not too big.
    auto const size = std::filesystem::file_size(path, ec);
    bool const too_big = !ec && size > MaxFileBytes;
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), too_big ? L"wb" : L"ab");
#else
    std::FILE* f = std::fopen(path.c_str(), too_big ? "wb" : "ab");
#endif
    if (f == nullptr) continue;  // a log that cannot be opened must not stop the program
    files_.emplace_back(f);
    // Recorded only after a successful open, so a later alias of a file that failed to open is
    // tried again.
    opened.push_back(path);
  }
}

Logger::~Logger() = default;

void Logger::write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;
  // Formatting happens outside the lock; only the writes are serialized, so lines from different
  // threads never interleave.
  std::string const line = format_line(config_.clock(), target, level, message);
  std::lock_guard lock(mutex_);
  if (config_.console != nullptr) {
    std::fwrite(line.data(), 1, line.size(), config_.console);
    std::fflush(config_.console);
  }
  for (auto const& f : files_) {
    std::fwrite(line.data(), 1, line.size(), f.get());
    std::fflush(f.get());
  }
}

namespace {
std::unique_ptr<Logger>& global_slot() {
  // Default Config: threshold Warn, no files, console stdout.
  static std::unique_ptr<Logger> logger = std::make_unique<Logger>(Config{});
  return logger;
}
}  // namespace

Logger& global() { return *global_slot(); }

// Replacing the logger destroys the previous one and closes its files, so a reference taken from
// global() earlier no longer refers to a live logger.
void install(std::unique_ptr<Logger> logger) { global_slot() = std::move(logger); }

}  // namespace quorble::log
