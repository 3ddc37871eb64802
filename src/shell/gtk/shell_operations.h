#pragma once
// The shell operations the page reaches through the bridge ("window.minimize",
// "tray.set_icon" …). The core's router has already checked the permission
// table when a handler runs, always on the main thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app.h"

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

  void add(std::string name, Handler handler);

 private:
  ShellOperations& operations_;
  std::vector<std::string> names_;
};

void add_window_operations(OperationRegistrar& registrar, MainWindow& window, WebView& view, LauncherBadge& badge);
void add_host_operations(OperationRegistrar& registrar, App& app, MainLoop& loop, Tray& tray,
                         Notifications& notifications);

// Argument readers shared by the handlers; errors name the operation.
Result<std::string> string_arg(std::string_view operation, json const& args, char const* key);
Result<std::string> optional_string_arg(std::string_view operation, json const& args, char const* key);
Result<std::optional<long long>> optional_integer_arg(std::string_view operation, json const& args, char const* key);

}  // namespace quorble::shell::gtk
