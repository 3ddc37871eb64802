#pragma once
// The page's web notifications (`new Notification(…)`) on the desktop.
//
// Only the app's origin holds the notification permission; every other page
// (a sign-in page, a frame) that asks is refused. The shell shows the page's
// notifications itself through Notifications, which sends their text as text,
// rather than letting WebKit pass the page's strings on as markup. A click
// brings the window forward first and then reaches the page as the
// notification's click event, so the page routes a window already in front.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/log.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/notifications.h"

namespace quorble::shell::gtk {

class PageNotifications {
 public:
  // `present` shows, restores and focuses the main window.
  using Present = std::function<void(std::string const& activation_token)>;

  PageNotifications(WebKitWebContext* context, WebKitWebView* view, Notifications& notifications, log::Logger& logger,
                    Present present);
  ~PageNotifications();
  PageNotifications(PageNotifications const&) = delete;
  PageNotifications& operator=(PageNotifications const&) = delete;

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> page;
    Notifications::Id id = 0;
  };

  static void on_initialize_permissions(WebKitWebContext* context, gpointer self);
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  static gboolean on_show(WebKitWebView* view, WebKitNotification* notification, gpointer self);
  static void on_page_closed(WebKitNotification* notification, gpointer self);

  void show(WebKitNotification* notification);
  void clicked(WebKitNotification* notification, std::string const& activation_token);
  void closed_on_desktop(WebKitNotification* notification);
  std::vector<Shown>::iterator find(WebKitNotification* notification);

  WebKitWebContext* context_;
  WebKitWebView* view_;
  Notifications& notifications_;
  log::Logger& log_;
  Present present_;
  std::vector<Shown> shown_;
};

}  // namespace quorble::shell::gtk
