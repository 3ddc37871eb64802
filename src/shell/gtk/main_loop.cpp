#include "shell/gtk/main_loop.h"

namespace quorble::shell::gtk {

namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

// The main thread owns the default context for the shell's whole life, not
// only while the loop runs: otherwise a worker posting while the loop is not
// running would acquire the context and run the task on its own thread.
MainLoop::MainLoop() : loop_(g_main_loop_new(nullptr, FALSE)) { g_main_context_acquire(nullptr); }

MainLoop::~MainLoop() { g_main_context_release(nullptr); }

int MainLoop::run() {
  if (!exit_code_) g_main_loop_run(loop_.get());
  return exit_code_.value_or(0);
}

void MainLoop::request_exit(int code) {
  if (!exit_code_) exit_code_ = code;
  g_main_loop_quit(loop_.get());
}

void MainLoop::post(std::function<void()> task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                             free_task);
}

}  // namespace quorble::shell::gtk
