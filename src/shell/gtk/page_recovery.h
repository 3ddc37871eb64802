#pragma once
// Brings the app back when the page's web process ends under it (a crash, a
// memory limit): the window would otherwise keep its last frame and answer
// nothing. The app is loaded again and a short notice says so; when the page
// ends again right after that, a bar with "Reload" waits for the user instead
// of loading it in a loop.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <string>

#include "lib/log.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

class PageRecovery {
 public:
  // A second end within this time of a reload is not reloaded again.
  static constexpr std::chrono::seconds RepeatWindow{15};

  PageRecovery(WebKitWebView* view, log::Logger& logger);
  ~PageRecovery();
  PageRecovery(PageRecovery const&) = delete;
  PageRecovery& operator=(PageRecovery const&) = delete;

  // The notice bar, to be placed above the page.
  [[nodiscard]] GtkWidget* widget() const { return bar_.get(); }

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_uri_changed(WebKitWebView* view, GParamSpec* property, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_response(GtkInfoBar* bar, gint response, gpointer self);
  static gboolean on_notice_over(gpointer self);

  void reload(std::string const& uri);
  void show(GtkMessageType type, std::string_view text, bool offer_reload);
  void hide();

  WebKitWebView* view_;
  log::Logger& log_;
  GObjectPtr<GtkWidget> bar_;
  GtkWidget* text_ = nullptr;
  GtkWidget* reload_ = nullptr;
  std::string last_app_uri_;  // where the user was; the start page before anything showed
  std::optional<std::chrono::steady_clock::time_point> reloaded_at_;
  guint notice_timer_ = 0;
};

}  // namespace quorble::shell::gtk
