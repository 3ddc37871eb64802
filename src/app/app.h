#pragma once
// The application object: managed states, pools, the command table and the
// routes from the page, shared by the core and whichever window shell runs it.
// Each command module gets only its own context from it.

#include <functional>
#include <mutex>
#include <string_view>

#include "download/download_state.h"
#include "files/save_text.h"
#include "lib/bridge_router.h"
#include "lib/command_table.h"
#include "lib/log.h"
#include "lib/paths.h"
#include "lib/task_pool.h"
#include "lib/window_theme.h"
#include "llm/supervisor.h"
#include "platform/program.h"
#include "tts/speech.h"

namespace quorble {

class App {
 public:
  static constexpr std::size_t MaxWorkerThreads = 64;
  static constexpr std::size_t MaxBlockingThreads = 64;

  using EventSink = EmitEvent;

  App(log::Logger& logger, AppDirs dirs);
  App(App const&) = delete;
  App& operator=(App const&) = delete;

  // Installed by the window shell once its main loop exists.
  void set_main_poster(PostToMain post);
  void set_event_sink(EventSink sink);
  // Installed by the window shell once its main window exists: shows,
  // restores and focuses it, on the main thread.
  void set_window_presenter(std::function<void()> present);
  // Installed by the window shell: follows a theme the page chose, on the
  // main thread.
  void set_theme_follower(std::function<void(WindowTheme)> follow);
  void follow_theme(WindowTheme theme);

  // Brings the main window forward (a later start of the program asks for
  // it); callable from any thread.
  void present_window();

  void post_to_main(std::function<void()> task);
  // Sends a host event to every listener of the page; callable from any thread.
  void emit(std::string_view event, json const& payload);

  [[nodiscard]] download::Context download_context();
  [[nodiscard]] llm::Context llm_context();
  [[nodiscard]] tts::Context tts_context();
  [[nodiscard]] files::Context files_context();

  log::Logger& logger;
  AppDirs const dirs;
  // Where companion programs such as llama-server are looked up: beside the
  // executable in the program, anywhere a test puts its own.
  std::filesystem::path sidecar_dir = platform::executable_dir();
  // Where the page's saved files go: the user's downloads folder in the
  // program, a folder of its own in a test.
  std::function<std::filesystem::path()> downloads_dir = platform::downloads_dir;
  TaskPool workers{"worker", MaxWorkerThreads};
  TaskPool blocking{"blocking", MaxBlockingThreads};
  llm::LlmState llm;
  download::DownloadState downloads;
  tts::TtsState tts;
  CommandTable commands;
  ShellOperations shell_operations;
  BridgeRouter router{commands, shell_operations, workers,
                      [this](std::function<void()> task) { post_to_main(std::move(task)); }};
  // Starts the program anew (after an update, the new executable); set at start-up.
  std::function<Result<Unit>()> relaunch;
  // Set at start-up: on while this program starts its successor and ends, so
  // the successor waits for the data directory instead of handing its start
  // to this one; off again when the successor could not be started.
  std::function<void(bool on)> hand_over_data;

 private:
  std::mutex hooks_mutex_;
  PostToMain post_;
  EventSink sink_;
  std::function<void()> present_;
  std::function<void(WindowTheme)> follow_theme_;
};

void register_desktop_commands(App& app);

}  // namespace quorble
