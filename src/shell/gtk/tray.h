#pragma once
// The tray icon: an AppIndicator with "Open Quorble" and "Quit Quorble".
// Without a tray host (a bare X server) it stays invisible and harmless.

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "lib/log.h"
#include "lib/result.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/runtime_dir.h"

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

  // A PNG replaces the icon; nothing restores the default one.
  Result<Unit> set_icon(std::optional<std::vector<std::uint8_t>> const& png);

 private:
  static void on_open(GtkMenuItem* item, gpointer self);
  static void on_quit(GtkMenuItem* item, gpointer self);
  void add_item(char const* label, GCallback activate);
  void forget_custom_icon();

  RuntimeDir const& files_;
  Actions actions_;
  GObjectPtr<GtkWidget> menu_;
  GObjectPtr<AppIndicator> indicator_;
  std::filesystem::path default_icon_;
  std::optional<std::filesystem::path> custom_icon_;
  unsigned custom_icons_written_ = 0;
};

}  // namespace quorble::shell::gtk
