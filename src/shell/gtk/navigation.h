#pragma once
// Carries out the window's navigation rules (lib/navigation.h) in the web
// view: decides each load, sends web addresses to the system browser, takes
// the end of a desktop Google sign-in back to the app, and keeps WebKit's
// browser menu (Back, Forward, Reload) out of the page.

#include <webkit2/webkit2.h>

#include <functional>

#include "lib/log.h"
#include "lib/navigation.h"

namespace quorble::shell::gtk {

class Navigation {
 public:
  // `on_away(true)` when the window shows a page other than the app's,
  // `on_away(false)` when it is back at the app.
  using AwayChanged = std::function<void(bool away)>;

  Navigation(WebKitWebView* view, navigation::SignInPages pages, log::Logger& logger, AwayChanged on_away);
  ~Navigation();
  Navigation(Navigation const&) = delete;
  Navigation& operator=(Navigation const&) = delete;

 private:
  static gboolean on_decide(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                            gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_uri_changed(WebKitWebView* view, GParamSpec* property, gpointer self);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                                 gpointer self);
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);

  gboolean decide_navigation(WebKitPolicyDecision* decision);
  gboolean decide_new_window(WebKitPolicyDecision* decision);
  gboolean decide_response(WebKitPolicyDecision* decision);
  void refuse(std::string_view what, std::string_view uri);
  void open_in_browser(std::string const& uri);
  void load_later(std::string uri);

  WebKitWebView* view_;
  navigation::Policy policy_;
  log::Logger& log_;
  AwayChanged on_away_;
  bool away_ = false;
};

}  // namespace quorble::shell::gtk
