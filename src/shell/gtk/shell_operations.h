#pragma once
// The shell operations the page reaches through the bridge ("window.minimize",
// "tray.set_icon" …), declared like desktop commands: name, arguments, where
// they run, handler. The core's router has checked the permission table and
// the arguments when a handler runs, always on the main thread.

#include <string>
#include <vector>

#include "app/app.h"

namespace quorble::shell::gtk {

class LauncherBadge;
class MainLoop;
class MainWindow;
class Notifications;
class Tray;
class WebView;

// Registers handlers that refer to the shell's objects, and retires them all
// when it goes, so a call arriving later is refused instead of touching
// objects that are gone. Declare it after those objects.
class OperationRegistrar {
 public:
  explicit OperationRegistrar(ShellOperations& operations) : operations_(operations) {}
  ~OperationRegistrar();
  OperationRegistrar(OperationRegistrar const&) = delete;
  OperationRegistrar& operator=(OperationRegistrar const&) = delete;

  // Declare them Sync: they touch GTK, which only the main thread may.
  void add(Command operation);

 private:
  ShellOperations& operations_;
  std::vector<std::string> names_;
};

void add_window_operations(OperationRegistrar& registrar, MainWindow& window, WebView& view, LauncherBadge& badge);
void add_host_operations(OperationRegistrar& registrar, App& app, MainLoop& loop, Tray& tray,
                         Notifications& notifications);

}  // namespace quorble::shell::gtk
