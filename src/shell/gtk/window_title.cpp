/*
 * Keeps the GTK window's title in step with the page title, but only while the view shows an app
 * URI. Both pointers are borrowed and must outlive this object, whose destructor disconnects the
 * handler by its data.
 */
#include "shell/gtk/window_title.h"

#include <string>

#include "app_config.h"
#include "shell/gtk/app_scheme.h"

namespace quorble::shell::gtk {

WindowTitle::WindowTitle(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
}

WindowTitle::~WindowTitle() { g_signal_handlers_disconnect_by_data(view_, this); }

void WindowTitle::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto const& follower = *static_cast<WindowTitle*>(self);
  char const* uri = webkit_web_view_get_uri(view);
  // Pages that are not app pages leave the window title as it was.
  if (uri == nullptr || !is_app_uri(uri)) return;
  char const* title = webkit_web_view_get_title(view);
  // A page between titles (one loading) keeps the window named.
  std::string const shown = title != nullptr && *title != '\0' ? title : std::string(config::ProductName);
  gtk_window_set_title(follower.window_, shown.c_str());
}

}  // namespace quorble::shell::gtk
