/*
 * Hooks from the window shell (main-thread poster, event sink, window presenter, theme follower)
 * are set under hooks_mutex_. Each use copies its hook under the lock and calls the copy only
 * after the lock is released. Events and window presentation go through post_to_main, so they run
 * on the main thread when a poster is set. When no poster is set, they run at once on the calling
 * thread.
 */
#include "app/app.h"

namespace quorble {

App::App(log::Logger& logger_, AppDirs dirs_)
    : logger(logger_), dirs(std::move(dirs_)), commands(workers, [this](std::function<void()> task) {
        post_to_main(std::move(task));
      }) {}

void App::set_main_poster(PostToMain post) {
  std::lock_guard lock(hooks_mutex_);
  post_ = std::move(post);
}

void App::set_event_sink(EventSink sink) {
  std::lock_guard lock(hooks_mutex_);
  sink_ = std::move(sink);
}

void App::set_window_presenter(std::function<void()> present) {
  std::lock_guard lock(hooks_mutex_);
  present_ = std::move(present);
}

void App::set_theme_follower(std::function<void(WindowTheme)> follow) {
  std::lock_guard lock(hooks_mutex_);
  follow_theme_ = std::move(follow);
}

// The theme follower runs on the calling thread; window_theme_set is Sync, so that thread is the
// main one.
void App::follow_theme(WindowTheme theme) {
  std::function<void(WindowTheme)> follow;
  {
    std::lock_guard lock(hooks_mutex_);
    follow = follow_theme_;
  }
  if (follow) follow(theme);
}

void App::present_window() {
  post_to_main([this] {
    std::function<void()> present;
    {
      std::lock_guard lock(hooks_mutex_);
      present = present_;
    }
    if (present) present();
  });
}

download::Context App::download_context() {
  return {downloads, dirs, logger, [this](std::string_view event, json const& payload) { emit(event, payload); }};
}

llm::Context App::llm_context() { return {llm, dirs, sidecar_dir, blocking, logger}; }

tts::Context App::tts_context() { return {tts, blocking, logger}; }

files::Context App::files_context() {
  return {[this] { return downloads_dir(); }};
}

void App::post_to_main(std::function<void()> task) {
  PostToMain post;
  {
    std::lock_guard lock(hooks_mutex_);
    post = post_;
  }
  if (post) {
    post(std::move(task));
  } else {
    task();  // no window shell (tests): answer on the calling thread
  }
}

void App::emit(std::string_view event, json const& payload) {
  // The event name is copied into a std::string because the view may not live until the task runs;
  // the sink is read when the task runs, not when it is posted.
  post_to_main([this, name = std::string(event), payload] {
    EventSink sink;
    {
      std::lock_guard lock(hooks_mutex_);
      sink = sink_;
    }
    if (sink) sink(name, payload);
  });
}

}  // namespace quorble
