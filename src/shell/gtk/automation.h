#pragma once
// WebDriver support, only with --automation: an automation session drives the
// main view, and closing that view ends the program.

#include <webkit2/webkit2.h>

#include <functional>

namespace quorble::shell::gtk {

class Automation {
 public:
  // The context must already allow automation; `view` was created with
  // "is-controlled-by-automation".
  Automation(WebKitWebContext* context, WebKitWebView* view, std::function<void()> on_view_closed);
  ~Automation();
  Automation(Automation const&) = delete;
  Automation& operator=(Automation const&) = delete;

 private:
  static void on_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_create_view(WebKitAutomationSession* session, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);

  WebKitWebContext* context_;
  WebKitWebView* view_;
  std::function<void()> on_view_closed_;
};

}  // namespace quorble::shell::gtk
