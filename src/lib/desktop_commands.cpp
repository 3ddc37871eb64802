#include <string>

#include "lib/app.h"
#include "lib/js_log.h"

namespace quorble {

namespace {

// Commands whose behaviour has not landed yet answer with a plain failure,
// never with a made-up result.
Handler not_available(std::string name) {
  return [name = std::move(name)](json const&) -> Result<json> {
    return fail(name + ": not available in this version of the desktop host");
  };
}

json llm_status(llm::LlmState& state) {
  std::lock_guard lock(state.mutex);
  if (!state.server) return json{{"running", false}, {"port", nullptr}, {"model_id", nullptr}};
  return json{{"running", true}, {"port", state.server->port}, {"model_id", state.server->model_id}};
}

}  // namespace

void register_desktop_commands(App& app) {
  auto& table = app.commands;
  table.add({"llm_start",
             {required_string("modelId"), required_string("modelPath"), optional_int("port", U16Range),
              optional_int("ctx", U32Range), optional_int("nGpuLayers", U32Range)},
             Runs::Async,
             not_available("llm_start")});
  table.add({"llm_stop", {}, Runs::Async, not_available("llm_stop")});
  table.add({"llm_status", {}, Runs::Sync, [&app](json const&) -> Result<json> { return llm_status(app.llm); }});
  table.add({"download_start",
             {required_string("modelId"), required_string("url"), required_string("fileName"),
              required_int("totalBytes", U64Range), optional_string("sha256"), optional_bool("resume")},
             Runs::Async,
             not_available("download_start")});
  table.add({"download_pause", {required_string("modelId")}, Runs::Sync, not_available("download_pause")});
  table.add({"download_cancel",
             {required_string("modelId"), required_string("fileName")},
             Runs::Async,
             not_available("download_cancel")});
  table.add({"download_remove", {required_string("fileName")}, Runs::Sync, not_available("download_remove")});
  table.add({"download_status",
             {required_string("fileName"), required_int("totalBytes", U64Range)},
             Runs::Sync,
             not_available("download_status")});
  table.add({"download_free_disk", {}, Runs::Sync, not_available("download_free_disk")});
  table.add({"download_installed_bytes", {}, Runs::Sync, not_available("download_installed_bytes")});
  table.add({"system_total_ram", {}, Runs::Sync, not_available("system_total_ram")});
  table.add({"tts_speak",
             {required_string("text"), optional_int("rate", I32Range), optional_string("lang")},
             Runs::Async,
             not_available("tts_speak")});
  table.add({"tts_stop", {}, Runs::Sync, not_available("tts_stop")});
  table.add({"js_log",
             {required_string("level"), required_string("message")},
             Runs::Sync,
             [&app](json const& args) { return js_log(app.logger, args); }});
}

}  // namespace quorble
