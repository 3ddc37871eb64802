/*
 * Fills the application's command table with the host commands the page may call: model server
 * start, stop and status, model downloads, disk and memory figures, speech, and the page's log
 * lines. Each entry pairs a name with the argument declarations that run_command checks before the
 * handler runs, where it runs, and a handler. Every handler but system_total_ram captures the App
 * by reference, so the App must outlive the table. Adding a name a second time replaces the
 * earlier entry, since add uses insert_or_assign.
 */
#include "lib/app.h"
#include "download/downloader.h"
#include "download/resources.h"
#include "lib/js_log.h"
#include "llm/supervisor.h"
#include "tts/speech.h"

namespace quorble {

void register_desktop_commands(App& app) {
  auto& table = app.commands;
  // Async, so it runs on a worker thread and its answer reaches the page through the table's post
  // function; port is bounded by U16Range, ctx and nGpuLayers by U32Range.
  table.add({"llm_start",
             {required_string("modelId"), required_string("modelPath"), optional_int("port", U16Range),
              optional_int("ctx", U32Range), optional_int("nGpuLayers", U32Range)},
             Runs::Async,
             [&app](json const& a) { return llm::start(app, a); }});
  table.add({"llm_stop", {}, Runs::Async, [&app](json const&) { return llm::stop(app); }});
  // Sync commands answer before dispatch returns, on the calling thread, so they must stay quick.
  table.add({"llm_status", {}, Runs::Sync, [&app](json const&) -> Result<json> { return llm::status(app.llm); }});
  // totalBytes is required here and again in download_status; sha256 and resume may be left out.
  table.add({"download_start",
             {required_string("modelId"), required_string("url"), required_string("fileName"),
              required_int("totalBytes", U64Range), optional_string("sha256"), optional_bool("resume")},
             Runs::Async,
             [&app](json const& a) { return download::start(app, a); }});
  // Pausing answers at once, while cancelling runs on a worker.
  table.add({"download_pause", {required_string("modelId")}, Runs::Sync, [&app](json const& a) { return download::pause(app, a); }});
  table.add({"download_cancel",
             {required_string("modelId"), required_string("fileName")},
             Runs::Async,
             [&app](json const& a) { return download::cancel(app, a); }});
  table.add({"download_remove", {required_string("fileName")}, Runs::Sync, [&app](json const& a) { return download::remove(app, a); }});
  table.add({"download_status",
             {required_string("fileName"), required_int("totalBytes", U64Range)},
             Runs::Sync,
             [&app](json const& a) { return download::status(app, a); }});
  table.add({"download_free_disk", {}, Runs::Sync, [&app](json const&) { return resources::free_disk(app); }});
  table.add({"download_installed_bytes", {}, Runs::Sync, [&app](json const&) { return resources::installed_bytes(app); }});
  // The only handler that captures nothing, since it needs no App.
  table.add({"system_total_ram", {}, Runs::Sync, [](json const&) { return resources::total_ram(); }});
  table.add({"tts_speak",
             {required_string("text"), optional_int("rate", I32Range), optional_string("lang")},
             Runs::Async,
             [&app](json const& a) { return tts::speak(app, a); }});
  table.add({"tts_stop", {}, Runs::Sync, [&app](json const&) { return tts::stop(app); }});
  // Both fields are declared as required strings; js_log reads them with get_ref, which relies on
  // that check having passed.
  table.add({"js_log",
             {required_string("level"), required_string("message")},
             Runs::Sync,
             [&app](json const& args) { return js_log(app.logger, args); }});
}

}  // namespace quorble
