/*
 * Writes a page's log message to the host log under the library target with a "[web]" prefix, and
 * answers null.
 */
#include "lib/js_log.h"

namespace quorble {

Result<json> js_log(log::Logger& logger, json const& args) {
  auto const& level = args.at("level").get_ref<std::string const&>();
  auto const& message = args.at("message").get_ref<std::string const&>();
  // Only the exact lower-case words match; "ERROR" or "debug" become Info.
  log::Level const record_level = level == "error" ? log::Level::Error
                                  : level == "warn" ? log::Level::Warn
                                                    : log::Level::Info;
  logger.write(record_level, log::TargetLib, "[web] " + message);
  return json(nullptr);
}

}  // namespace quorble
