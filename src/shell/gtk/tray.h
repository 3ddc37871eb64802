#pragma once
// The tray icon "quorble-tray" with its menu "Open Quorble", "Quit Quorble".
// Where an XEmbed system tray runs, a left click opens the window and the
// right button the menu; otherwise a StatusNotifierItem carries the menu.
// Without any tray host it stays invisible and harmless.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/log.h"
#include "lib/result.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/runtime_dir.h"
#include "shell/gtk/tray_icon.h"

namespace quorble::shell::gtk {

class Tray {
 public:
  struct Actions {
    std::function<void()> open;
    std::function<void()> quit;
  };

  Tray(RuntimeDir const& files, std::span<const unsigned char> default_png, log::Logger& logger, Actions actions);
  ~Tray();
  Tray(Tray const&) = delete;
  Tray& operator=(Tray const&) = delete;

  // Whether the icon could be made; the program does not run without one,
  // since a hidden window could never be brought back.
  [[nodiscard]] Result<Unit> created() const;

  // A PNG replaces the icon; null restores the default one.
  Result<Unit> set_icon(std::optional<std::vector<std::uint8_t>> const& png);

 private:
  static void on_open(GtkMenuItem* item, gpointer self);
  static void on_quit(GtkMenuItem* item, gpointer self);
  void add_item(char const* label, GCallback activate);

  Actions actions_;
  GObjectPtr<GtkWidget> menu_;
  std::unique_ptr<TrayIcon> icon_;
  std::string failure_;
};

}  // namespace quorble::shell::gtk
