/*
 * Registers every command the page can call. Each entry gives a name, an argument schema, whether
 * the handler runs Sync or Async, and the handler. Module contexts are built once, before any
 * entry is added, and each handler copies in only the context of its own module. The dirs, the
 * logger and the App itself are captured by reference, so the App must outlive the command table.
 */
#include "app/app.h"
#include "download/downloader.h"
#include "download/resources.h"
#include "files/save_text.h"
#include "lib/js_log.h"
#include "llm/supervisor.h"
#include "tts/speech.h"

namespace quorble {

void register_desktop_commands(App& app) {
  auto& table = app.commands;
  // Each handler holds the context of its own module, and nothing else of the application.
  auto const llm = app.llm_context();
  auto const downloads = app.download_context();
  auto const speech = app.tts_context();
  auto const saved_files = app.files_context();
  AppDirs const& dirs = app.dirs;
  // The port is limited to U16Range and ctx and nGpuLayers to U32Range; all three are optional, so
  // llm::start gets only what the page sent.
  table.add({"llm_start",
             {required_string("modelId"), required_string("modelPath"), optional_int("port", U16Range),
              optional_int("ctx", U32Range), optional_int("nGpuLayers", U32Range)},
             Runs::Async,
             [llm](json const& a) { return llm::start(llm, a); }});
  table.add({"llm_stop", {}, Runs::Async, [llm](json const&) { return llm::stop(llm); }});
  // A Sync handler that reads the LLM state directly, without starting or stopping anything.
  table.add({"llm_status", {}, Runs::Sync, [llm](json const&) -> Result<json> { return llm::status(llm.state); }});
  table.add({"download_start",
             {required_string("modelId"), required_string("url"), required_string("fileName"),
              required_int("totalBytes", U64Range), optional_string("sha256"), optional_bool("resume")},
             Runs::Async,
             [downloads](json const& a) { return download::start(downloads, a); }});
  // Pause is Sync and needs only the model id, while cancel is Async and also needs the file name.
  table.add({"download_pause", {required_string("modelId")}, Runs::Sync, [downloads](json const& a) { return download::pause(downloads, a); }});
  table.add({"download_cancel",
             {required_string("modelId"), required_string("fileName")},
             Runs::Async,
             [downloads](json const& a) { return download::cancel(downloads, a); }});
  table.add({"download_remove", {required_string("fileName")}, Runs::Sync, [downloads](json const& a) { return download::remove(downloads, a); }});
  table.add({"download_status",
             {required_string("fileName"), required_int("totalBytes", U64Range)},
             Runs::Sync,
             [downloads](json const& a) { return download::status(downloads, a); }});
  // dirs is a reference to the App's own member, so these handlers always see the App's
  // directories without copying them.
  table.add({"download_free_disk", {}, Runs::Sync, [&dirs](json const&) { return resources::free_disk(dirs); }});
  table.add({"download_installed_bytes", {}, Runs::Sync, [&dirs](json const&) { return resources::installed_bytes(dirs); }});
  table.add({"system_total_ram", {}, Runs::Sync, [](json const&) { return resources::total_ram(); }});
  table.add({"tts_speak",
             {required_string("text"), optional_int("rate", I32Range), optional_string("lang")},
             Runs::Async,
             [speech](json const& a) { return tts::speak(speech, a); }});
  table.add({"tts_stop", {}, Runs::Sync, [speech](json const&) { return tts::stop(speech); }});
  table.add({"files_save_text",
             {required_string("fileName"), required_string("text")},
             Runs::Async,
             [saved_files](json const& a) { return files::save_text(saved_files, a); }});
  // Sync, so it runs on the main thread, where the shell follows the theme.
  table.add({"window_theme_set",
             {required_string("theme")},
             Runs::Sync,
             [&app](json const& args) -> Result<json> {
               // The schema already requires theme to be a string; parse_window_theme gives
               // nothing for unknown text, and that text is sent back in the error.
               auto const text = args.at("theme").get<std::string>();
               auto const theme = parse_window_theme(text);
               if (!theme) return fail("unknown theme: " + text);
               auto stored = store_window_theme(app.dirs.data, *theme);
               // The window follows at once even when the choice could not be kept for the next start.
               app.follow_theme(*theme);
               // The storage error is returned only after the window has followed, so the page
               // sees the failure while the theme still shows.
               if (!stored) return stored.error();
               return json(nullptr);
             }});
  // Log lines from the page are written through the host's own logger.
  table.add({"js_log",
             {required_string("level"), required_string("message")},
             Runs::Sync,
             [&logger = app.logger](json const& args) { return js_log(logger, args); }});
}

}  // namespace quorble
