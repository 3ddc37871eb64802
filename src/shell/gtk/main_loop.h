#pragma once
// The shell's main loop on GLib's default context, and the one way other
// threads reach it.

#include <glib.h>

#include <functional>
#include <optional>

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
  // The first request decides the exit code; later ones only repeat the quit.
  void request_exit(int code);

  // Runs `task` on the main loop; callable from any thread.
  static void post(std::function<void()> task);

 private:
  CHandle<GMainLoop, g_main_loop_unref> loop_;
  std::optional<int> exit_code_;
};

}  // namespace quorble::shell::gtk
