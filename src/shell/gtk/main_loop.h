#pragma once
// The shell's main loop on GLib's default context, and the one way other
// threads reach it.

#include <glib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(MainLoop const&) = delete;
  MainLoop& operator=(MainLoop const&) = delete;

  // Runs until an exit is requested; answers the exit code.
  int run();
  // Keeps dispatching events for `duration`, exit requests or not.
  static void run_for(std::chrono::milliseconds duration);
  // The first request decides the exit code; later ones only repeat the quit.
  void request_exit(int code);

  // SIGTERM, SIGINT and SIGHUP end the loop like a quit from the tray: the
  // web view then writes out its storage on the way, which the default
  // action of these signals (instant death) would lose.
  void quit_on_termination_signals(int code);

  // Runs `task` on the main loop; callable from any thread.
  static void post(std::function<void()> task);

 private:
  static gboolean on_signal(gpointer self);

  CHandle<GMainLoop, g_main_loop_unref> loop_;
  std::optional<int> exit_code_;
  int signal_exit_code_ = 0;
  std::vector<guint> signal_sources_;
};

}  // namespace quorble::shell::gtk
