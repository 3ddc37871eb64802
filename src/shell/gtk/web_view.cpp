#include "shell/gtk/web_view.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <utility>

#include "shell/gtk/app_scheme.h"
#include "shell/gtk/appearance.h"

namespace quorble::shell::gtk {

namespace {

// Start-up benchmarks measure exec to the client page's load and to its first
// screen ready for input; with QUORBLE_LOAD_PROBE set the shell says when
// those moments come.
bool load_probe_wanted() { return g_getenv("QUORBLE_LOAD_PROBE") != nullptr; }

GObjectPtr<WebKitSettings> make_settings() {
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Software rendering roughly halves the web process's memory; the client
  // has no content that needs the GPU.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (load_probe_wanted()) {
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);
  }
  return settings;
}

// The first screen is ready when a text field takes the focus (the sign-in
// form focuses its e-mail field) or the home's chat list is drawn. Reported on
// the console, which the probe sends to standard output.
constexpr char const* FirstScreenProbe = R"JS((() => {
  let reported = false;
  const report = () => {
    if (reported) return;
    reported = true;
    console.log('quorble-first-screen');
  };
  document.addEventListener('focusin', (event) => {
    if (event.target instanceof HTMLInputElement) report();
  }, true);
  new MutationObserver((_records, observer) => {
    if (reported) return observer.disconnect();
    if (document.querySelector('[data-testid="chat-list"]')) report();
  }).observe(document, { childList: true, subtree: true });
})();)JS";

void add_first_screen_probe(WebKitUserContentManager* content) {
  char const* const app_pages[] = {"quorble://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(FirstScreenProbe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// The mouse's side buttons as X numbers them, and as a page's MouseEvent.button does.
constexpr guint XButtonBack = 8;
constexpr guint XButtonForward = 9;
bool is_side_button(guint button) { return button == XButtonBack || button == XButtonForward; }

// WebKitGTK hands side buttons to the page as a mouseup without a button, so back cannot be
// told from forward there; the app page gets them as the browser's mouse events carry them.
void send_side_button(WebKitWebView* view, guint button) {
  char const* const uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || !is_app_uri(uri)) return;
  char const* const script = button == XButtonBack
                                 ? "window.dispatchEvent(new MouseEvent('mouseup', { button: 3, bubbles: true }));"
                                 : "window.dispatchEvent(new MouseEvent('mouseup', { button: 4, bubbles: true }));";
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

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
  if (load_probe_wanted()) {
    g_signal_connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed), nullptr);
    add_first_screen_probe(content);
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

// A double click by the desktop's own time and distance. Counted here rather than from GDK's
// double-click events, which turn a quick second double click into a triple and then lose a pair.
bool WebView::completes_double_click(GtkWidget* widget, ButtonPress const& press) const {
  if (!last_press_ || last_press_->double_click || last_press_->button != press.button) return false;
  int time_ms = 0;
  int distance_px = 0;
  g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &time_ms, "gtk-double-click-distance",
               &distance_px, nullptr);
  return press.time - last_press_->time <= static_cast<guint32>(time_ms) &&
         std::abs(press.root_x - last_press_->root_x) <= distance_px &&
         std::abs(press.root_y - last_press_->root_y) <= distance_px;
}

gboolean WebView::on_press(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  auto& view = *static_cast<WebView*>(self);
  if (is_side_button(event->button)) return TRUE;  // acted on at the release
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  ButtonPress press{static_cast<int>(event->button), static_cast<int>(std::lround(event->x_root)),
                    static_cast<int>(std::lround(event->y_root)), event->time};
  press.double_click = view.completes_double_click(widget, press);
  view.press_ = press;
  view.last_press_ = press;
  return FALSE;  // the page still gets its mousedown
}

gboolean WebView::on_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto& view = *static_cast<WebView*>(self);
  if (is_side_button(event->button)) {
    send_side_button(view.get(), event->button);
    return TRUE;
  }
  if (auto& press = view.press_) press->held = false;
  return FALSE;
}

}  // namespace quorble::shell::gtk
