#pragma once
// The window's title follows the app page's title ("(3) Quorble" while three
// notifications are unread), so the taskbar and window switchers show what
// the page shows. Other pages (a sign-in) leave it as it was.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quorble::shell::gtk {

class WindowTitle {
 public:
  WindowTitle(GtkWindow* window, WebKitWebView* view);
  ~WindowTitle();
  WindowTitle(WindowTitle const&) = delete;
  WindowTitle& operator=(WindowTitle const&) = delete;

 private:
  static void on_title(WebKitWebView* view, GParamSpec* property, gpointer self);

  GtkWindow* window_;
  WebKitWebView* view_;
};

}  // namespace quorble::shell::gtk
