/*
 * Drains a server child's event stream on the caller's thread. Each stdout or stderr line becomes
 * an info record, the termination becomes a warning, and then the function returns.
 */
#include "llm/server_output.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "lib/utf8_text.h"

namespace quorble::llm {

namespace {

std::string optional_text(std::optional<int> const& v) {
  // Renders an exit code or signal as "Some(1)" or "None".
  return v ? "Some(" + std::to_string(*v) + ")" : std::string("None");
}

void log_line(std::string const& bytes, log::Logger& logger) {
  // A busy server writes a lot; skip the decoding when nobody keeps it.
  if (!logger.enabled(log::Level::Info)) return;
  std::string const text = lossy_utf8(bytes);
  logger.info(log::TargetLlm, "[llama-server] " + std::string(trim_end(text)));
}

}  // namespace

std::string termination_record(platform::Terminated const& end) {
  return "[llm] sidecar terminated code=" + optional_text(end.code) + " signal=" + optional_text(end.signal);
}

void log_server_output(platform::ChildEvents events, log::Logger& logger) {
  // The loop also ends when next() yields nothing, and then no termination record is written.
  while (auto event = events.next()) {
    bool const ended = std::visit(
        [&](auto const& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, platform::StdoutLine> || std::is_same_v<E, platform::StderrLine>) {
            log_line(e.bytes, logger);
          } else if constexpr (std::is_same_v<E, platform::Terminated>) {
            logger.warn(log::TargetLlm, termination_record(e));
            // Any event after the termination is left unread.
            return true;
          }
          return false;
        },
        *event);
    if (ended) return;
  }
}

}  // namespace quorble::llm
