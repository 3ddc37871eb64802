/*
 * Keeps the app alive when WebKit's web process ends under the page. The constructor builds a
 * hidden info bar and listens to the view. on_uri_changed and on_load_changed keep last_app_uri_
 * on the user's current app address. on_terminated reloads that address and shows a notice that
 * hides itself. If the process ends again inside RepeatWindow, it shows an error bar with "Reload"
 * and waits instead. The bar's response, or the notice timer, hides the bar through hide(), and
 * "Reload" loads AppStartUri.
 */
#include "shell/gtk/page_recovery.h"

#include <glib.h>

#include <utility>

#include "lib/host_texts.h"
#include "lib/navigation.h"
#include "shell/gtk/app_scheme.h"

namespace quorble::shell::gtk {

namespace {

// How long the automatic-reload notice stays before on_notice_over hides it; the error bar has no
// timer and waits for the user.
constexpr guint NoticeSeconds = 8;
// Response id of the "Reload" button; on_response reloads only for this id, so the close button
// just hides the bar.
constexpr gint ReloadResponse = 1;

char const* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it used more memory than allowed";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "the host ended it";
  }
  return "unknown reason";
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, log::Logger& logger)
    : view_(view), log_(logger), last_app_uri_(AppStartUri) {
  bar_ = GObjectPtr<GtkWidget>::ref_sink(gtk_info_bar_new());
  gtk_widget_set_name(bar_.get(), "quorble-page-recovery");
  text_ = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(text_), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_.get()))), text_);
  // g_get_language_names always ends its list with "C", so element 0 exists even with no locale
  // set.
  std::string const reload_text(host_texts(g_get_language_names()[0]).reload);
  reload_ = gtk_info_bar_add_button(GTK_INFO_BAR(bar_.get()), reload_text.c_str(), ReloadResponse);
  gtk_widget_set_name(reload_, "quorble-page-reload");
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar_.get()), TRUE);
  gtk_widget_show_all(bar_.get());
  // Children are shown first and the bar then opts out, so the window's later gtk_widget_show_all
  // cannot reveal it; only show() and hide() toggle it.
  gtk_widget_set_no_show_all(bar_.get(), TRUE);
  gtk_widget_hide(bar_.get());

  g_signal_connect(bar_.get(), "response", G_CALLBACK(on_response), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(on_uri_changed), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

PageRecovery::~PageRecovery() {
  if (notice_timer_ != 0) g_source_remove(notice_timer_);
  // Removing the timer and both handler sets keeps the view and the bar from calling back into a
  // destroyed object.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(bar_.get(), this);
}

void PageRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto& recovery = *static_cast<PageRecovery*>(self);
  // The host ends the page itself only when it closes the view.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  HostTexts const& texts = host_texts(g_get_language_names()[0]);
  auto const now = std::chrono::steady_clock::now();
  // Example: an automatic reload at t=0 and another end at t=10 s (under 15 s) gives the error
  // bar; an end at t=20 s reloads again.
  if (recovery.reloaded_at_ && now - *recovery.reloaded_at_ < RepeatWindow) {
    recovery.log_.error(log::TargetLib, std::string("[web] the page's process ended again right after a reload (") +
                                            reason_text(reason) + "); waiting for the user to reload");
    // Cleared so the user's own "Reload" is not stamped: the next end after it is reloaded
    // automatically again.
    recovery.reloaded_at_.reset();
    recovery.show(GTK_MESSAGE_ERROR, texts.page_stopped_again, true);
    return;
  }
  recovery.log_.error(log::TargetLib, std::string("[web] the page's process ended (") + reason_text(reason) +
                                          "); loading the app page again");
  recovery.reload(recovery.last_app_uri_);
  recovery.reloaded_at_ = now;
  recovery.show(GTK_MESSAGE_WARNING, texts.page_reloaded, false);
}

void PageRecovery::on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer self) {
  // The app page the user was on, as the page's own router moves it; during a
  // load the address may be one that is still to be refused. A sign-in page
  // is left for the app.
  char const* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || !navigation::is_app_address(uri) || webkit_web_view_is_loading(view) != FALSE) return;
  static_cast<PageRecovery*>(self)->last_app_uri_ = uri;
}

void PageRecovery::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  char const* uri = webkit_web_view_get_uri(view);
  // A committed load has already passed the address checks, so its address is taken even though
  // the view still counts as loading, which on_uri_changed skips.
  if (event != WEBKIT_LOAD_COMMITTED || uri == nullptr || !navigation::is_app_address(uri)) return;
  static_cast<PageRecovery*>(self)->last_app_uri_ = uri;
}

void PageRecovery::on_response(GtkInfoBar*, gint response, gpointer self) {
  auto& recovery = *static_cast<PageRecovery*>(self);
  recovery.hide();
  // The page the user was on may be what ends it: "Reload" starts afresh.
  if (response == ReloadResponse) recovery.reload(AppStartUri);
}

gboolean PageRecovery::on_notice_over(gpointer self) {
  auto& recovery = *static_cast<PageRecovery*>(self);
  // Zeroed before hide() so hide does not remove a source that is already ending by returning
  // G_SOURCE_REMOVE.
  recovery.notice_timer_ = 0;
  recovery.hide();
  return G_SOURCE_REMOVE;
}

void PageRecovery::reload(std::string const& uri) {
  // The page's storage lives outside the ended process: the user stays signed in.
  webkit_web_view_load_uri(view_, uri.c_str());
}

void PageRecovery::show(GtkMessageType type, std::string_view text, bool offer_reload) {
  // An older notice's timer is cancelled so it cannot hide this newer message early.
  if (notice_timer_ != 0) g_source_remove(std::exchange(notice_timer_, 0));
  std::string const label(text);
  gtk_label_set_text(GTK_LABEL(text_), label.c_str());
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_.get()), type);
  gtk_widget_set_visible(reload_, offer_reload ? TRUE : FALSE);
  gtk_widget_show(bar_.get());
  // Only the warning notice times out; the error bar with "Reload" stays until the user answers.
  if (!offer_reload) notice_timer_ = g_timeout_add_seconds(NoticeSeconds, on_notice_over, this);
}

void PageRecovery::hide() {
  if (notice_timer_ != 0) g_source_remove(std::exchange(notice_timer_, 0));
  gtk_widget_hide(bar_.get());
}

}  // namespace quorble::shell::gtk
