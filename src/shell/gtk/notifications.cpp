#include "shell/gtk/notifications.h"

#include <libnotify/notify.h>

#include "app_config.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

Notifications::~Notifications() {
  if (initialised_) notify_uninit();
}

Result<Unit> Notifications::show(std::string const& title, std::string const& body) {
  // Initialised on first use: it connects to the session bus, which most
  // runs never need.
  if (!initialised_) {
    initialised_ = notify_init(std::string(config::ProductName).c_str()) != FALSE;
    if (!initialised_) return fail("notifications are not available");
  }
  auto const notification = GObjectPtr<NotifyNotification>::adopt(
      notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr));
  GError* raw = nullptr;
  bool const shown = notify_notification_show(notification.get(), &raw) != FALSE;
  GErrorPtr const error(raw);
  if (!shown) return fail(std::string("notification not shown: ") + (error ? error->message : "unknown error"));
  return Unit{};
}

}  // namespace quorble::shell::gtk
