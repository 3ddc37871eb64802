#pragma once
// The unread count on the program's launcher (dock, task manager), through the
// session bus's launcher entry signal (com.canonical.Unity.LauncherEntry
// "Update"), which GNOME docks and KDE's task manager read. The entry is
// matched to the program by its desktop file id, quorble-desktop.desktop: the
// program's X11 class and Wayland app id.
//
// A burst of counts is coalesced: the newest one goes out once the main loop
// is idle, and one equal to what was last sent does not go out again. The
// count is taken away when the program ends.

#include <gio/gio.h>

#include <optional>

#include "lib/log.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

class LauncherBadge {
 public:
  explicit LauncherBadge(log::Logger& logger);
  ~LauncherBadge();
  LauncherBadge(LauncherBadge const&) = delete;
  LauncherBadge& operator=(LauncherBadge const&) = delete;

  // A count above 0 shows it; none, or 0 and below, takes the badge away.
  void set(std::optional<long long> count);

 private:
  static gboolean on_idle(gpointer self);
  void publish(long long count);
  GDBusConnection* bus();

  log::Logger& log_;
  long long wanted_ = 0;
  long long sent_ = 0;  // what the launcher shows: nothing until a count goes out
  guint idle_source_ = 0;
  GObjectPtr<GDBusConnection> bus_;
  bool bus_failed_ = false;
};

}  // namespace quorble::shell::gtk
