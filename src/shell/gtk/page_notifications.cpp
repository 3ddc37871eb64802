#include "shell/gtk/page_notifications.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "shell/gtk/app_scheme.h"

namespace quorble::shell::gtk {

namespace {

std::string text_of(char const* text) { return text != nullptr ? text : ""; }

}  // namespace

PageNotifications::PageNotifications(WebKitWebContext* context, WebKitWebView* view, Notifications& notifications,
                                     log::Logger& logger, Present present)
    : context_(context), view_(view), notifications_(notifications), log_(logger), present_(std::move(present)) {
  g_signal_connect(context_, "initialize-notification-permissions", G_CALLBACK(on_initialize_permissions), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view_, "show-notification", G_CALLBACK(on_show), this);
  // A web process started before this object existed has asked already.
  on_initialize_permissions(context_, this);
}

PageNotifications::~PageNotifications() {
  g_signal_handlers_disconnect_by_data(context_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  // Nothing would answer their clicks any more.
  for (auto const& shown : shown_) {
    g_signal_handlers_disconnect_by_data(shown.page.get(), this);
    notifications_.close(shown.id);
  }
}

// The app page starts with the permission granted, so it never has to ask;
// no other origin is listed, and none is granted on request either.
void PageNotifications::on_initialize_permissions(WebKitWebContext* context, gpointer) {
  WebKitSecurityOrigin* app = webkit_security_origin_new_for_uri(AppStartUri);
  GList* allowed = g_list_append(nullptr, app);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(app);
}

gboolean PageNotifications::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;  // WebKit's own answer
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean PageNotifications::on_show(WebKitWebView*, WebKitNotification* notification, gpointer self) {
  static_cast<PageNotifications*>(self)->show(notification);
  return TRUE;  // shown here; WebKit's own path would pass the texts on as markup
}

std::vector<PageNotifications::Shown>::iterator PageNotifications::find(WebKitNotification* notification) {
  return std::find_if(shown_.begin(), shown_.end(),
                      [notification](Shown const& shown) { return shown.page.get() == notification; });
}

void PageNotifications::show(WebKitNotification* notification) {
  // A notification with the tag of one still shown takes its place, as in a browser.
  Notifications::Id replacing = 0;
  std::string_view const tag = text_of(webkit_notification_get_tag(notification));
  if (!tag.empty()) {
    auto const same = std::find_if(shown_.begin(), shown_.end(), [tag](Shown const& shown) {
      return text_of(webkit_notification_get_tag(shown.page.get())) == tag;
    });
    if (same != shown_.end()) {
      replacing = same->id;
      g_signal_handlers_disconnect_by_data(same->page.get(), this);
      shown_.erase(same);
    }
  }

  Notifications::Handlers handlers{
      .clicked = [this, notification](std::string const& token) { clicked(notification, token); },
      .closed = [this, notification] { closed_on_desktop(notification); },
  };
  auto const id = notifications_.show(text_of(webkit_notification_get_title(notification)),
                                       text_of(webkit_notification_get_body(notification)), std::move(handlers),
                                       replacing);
  if (!id) {
    // The page learns nothing of it, as with a browser whose desktop shows none.
    log_.warn(log::TargetLib, "[web] notification not shown: " + id.error().message);
    return;
  }
  shown_.push_back(Shown{GObjectPtr<WebKitNotification>::ref(notification), id.value()});
  g_signal_connect(notification, "closed", G_CALLBACK(on_page_closed), this);
}

void PageNotifications::clicked(WebKitNotification* notification, std::string const& activation_token) {
  if (find(notification) == shown_.end()) return;
  if (present_) present_(activation_token);
  webkit_notification_clicked(notification);
}

// The page closed it (or WebKit did, for a page that went away).
void PageNotifications::on_page_closed(WebKitNotification* notification, gpointer self) {
  auto& page = *static_cast<PageNotifications*>(self);
  auto const found = page.find(notification);
  if (found == page.shown_.end()) return;
  auto const id = found->id;
  g_signal_handlers_disconnect_by_data(notification, self);
  page.shown_.erase(found);
  page.notifications_.close(id);
}

// Dismissed, expired or clicked on the desktop: the page hears that it closed.
void PageNotifications::closed_on_desktop(WebKitNotification* notification) {
  auto const found = find(notification);
  if (found == shown_.end()) return;
  auto const page = std::move(found->page);
  g_signal_handlers_disconnect_by_data(page.get(), this);
  shown_.erase(found);
  webkit_notification_close(page.get());
}

}  // namespace quorble::shell::gtk
