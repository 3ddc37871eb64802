#include "shell/gtk/main_loop.h"

#include <glib-unix.h>

#include <csignal>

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

MainLoop::~MainLoop() {
  for (guint const source : signal_sources_) g_source_remove(source);
  g_main_context_release(nullptr);
}

int MainLoop::run() {
  if (!exit_code_) g_main_loop_run(loop_.get());
  return exit_code_.value_or(0);
}

void MainLoop::run_for(std::chrono::milliseconds duration) {
  CHandle<GMainLoop, g_main_loop_unref> const loop(g_main_loop_new(nullptr, FALSE));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(duration.count()),
      [](gpointer data) {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      g_main_loop_ref(loop.get()), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
  g_main_loop_run(loop.get());
}

void MainLoop::request_exit(int code) {
  if (!exit_code_) exit_code_ = code;
  g_main_loop_quit(loop_.get());
}

void MainLoop::quit_on_termination_signals(int code) {
  signal_exit_code_ = code;
  for (int const signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    signal_sources_.push_back(g_unix_signal_add(signal_number, on_signal, this));
  }
}

gboolean MainLoop::on_signal(gpointer self) {
  auto* loop = static_cast<MainLoop*>(self);
  loop->request_exit(loop->signal_exit_code_);
  return G_SOURCE_CONTINUE;
}

void MainLoop::post(std::function<void()> task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                             free_task);
}

}  // namespace quorble::shell::gtk
