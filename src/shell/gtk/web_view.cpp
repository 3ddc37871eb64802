#include "shell/gtk/web_view.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "shell/gtk/appearance.h"

namespace quorble::shell::gtk {

namespace {

GObjectPtr<WebKitSettings> make_settings() {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Software rendering roughly halves the web process's memory; the client
  // has no content that needs the GPU.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// Start-up benchmarks measure exec to the client page's load; with
// QUORBLE_LOAD_PROBE set the shell says when that moment comes.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  static bool reported = false;
  if (event != WEBKIT_LOAD_FINISHED || reported) return;
  reported = true;
  std::fputs("quorble-load-finished\n", stderr);
  std::fflush(stderr);
}

}  // namespace

WebView::WebView(WebKitWebContext* context, WebKitUserContentManager* content, bool controlled_by_automation) {
  auto const settings = make_settings();
  view_ = GObjectPtr<GtkWidget>::ref_sink(GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
                   settings.get(), "is-controlled-by-automation", controlled_by_automation ? TRUE : FALSE, nullptr)));
  // What shows before the page has drawn: the app's background, not a blank grey.
  set_app_background(true);
  g_signal_connect(view_.get(), "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(view_.get(), "button-release-event", G_CALLBACK(on_release), this);
  if (g_getenv("QUORBLE_LOAD_PROBE") != nullptr) {
    g_signal_connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed), nullptr);
  }
}

WebView::~WebView() { g_signal_handlers_disconnect_by_data(view_.get(), this); }

void WebView::set_app_background(bool app) {
  GdkRGBA const white{1.0, 1.0, 1.0, 1.0};
  GdkRGBA const background = app ? app_background(desktop_prefers_dark()) : white;
  webkit_web_view_set_background_color(get(), &background);
}

void WebView::close() { gtk_widget_destroy(view_.get()); }

std::optional<ButtonPress> WebView::take_press() { return std::exchange(press_, std::nullopt); }

gboolean WebView::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto& press = static_cast<WebView*>(self)->press_;
  if (event->type == GDK_BUTTON_PRESS) {
    press = ButtonPress{static_cast<int>(event->button), static_cast<int>(std::lround(event->x_root)),
                        static_cast<int>(std::lround(event->y_root)), event->time};
  } else if (event->type == GDK_2BUTTON_PRESS && press && press->button == static_cast<int>(event->button)) {
    // GDK follows the second press with this one, before the page's answer to that press arrives.
    press->double_click = true;
  }
  return FALSE;  // the page still gets its mousedown
}

gboolean WebView::on_release(GtkWidget*, GdkEventButton*, gpointer self) {
  static_cast<WebView*>(self)->press_.reset();
  return FALSE;
}

}  // namespace quorble::shell::gtk
