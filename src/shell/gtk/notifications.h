#pragma once
// Desktop notifications through libnotify (the session's notification
// daemon). Without a daemon, showing fails and the caller gets the reason.
//
// Texts go out as text: a server that reads markup in bodies gets the body
// escaped, so a message's "<a href>" or "<img>" shows as written instead of
// becoming a link or loading a picture. The summary is plain text to every
// server and goes out as it is.

#include <libnotify/notify.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "lib/result.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

class Notifications {
 public:
  using Id = std::uint64_t;

  struct Handlers {
    // The user clicked the notification (its default action). `activation_token`
    // lets the window take the focus on desktops that prevent focus stealing;
    // empty when the server sent none.
    std::function<void(std::string const& activation_token)> clicked;
    // The server dropped it (expired, dismissed, clicked) or close() was called.
    std::function<void()> closed;
  };

  Notifications() = default;
  ~Notifications();
  Notifications(Notifications const&) = delete;
  Notifications& operator=(Notifications const&) = delete;

  // Shows a new notification, or replaces the one `replacing` names while it is
  // still shown (same place on screen, the handlers are the new ones).
  Result<Id> show(std::string const& title, std::string const& body, Handlers handlers = {}, Id replacing = 0);
  // Takes it off the screen; its `closed` handler does not run.
  void close(Id id);

 private:
  struct Shown {
    GObjectPtr<NotifyNotification> notification;
    Handlers handlers;
  };

  Result<Unit> initialise();
  static void on_default_action(NotifyNotification* notification, char* action, gpointer self);
  static void on_closed(NotifyNotification* notification, gpointer self);
  Shown* find(NotifyNotification* notification, Id* id);

  bool initialised_ = false;
  Id next_id_ = 1;
  std::map<Id, Shown> shown_;
};

}  // namespace quorble::shell::gtk
