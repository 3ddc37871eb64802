#pragma once
// What the tray needs from a tray protocol: show an icon, and call back on a
// left click or when the menu should open. Two protocols sit behind this: an
// XEmbed system tray icon, which sees both buttons, and a StatusNotifierItem,
// whose host opens the menu itself and reports no plain left click.

#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "lib/result.h"
#include "shell/gtk/runtime_dir.h"

namespace quorble::shell::gtk {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Called with bytes already known to be a PNG.
  virtual Result<Unit> show_png(std::span<const std::uint8_t> png) = 0;
  virtual void show_default() = 0;
};

struct TrayIconSetup {
  RuntimeDir const& files;
  std::span<const unsigned char> default_png;
  GtkMenu* menu;  // owned by the caller, outlives the icon
  std::function<void()> left_click;
};

// True when an XEmbed system tray manages the default screen.
bool xembed_tray_present();

Result<std::unique_ptr<TrayIcon>> make_xembed_tray_icon(TrayIconSetup const& setup);
Result<std::unique_ptr<TrayIcon>> make_indicator_tray_icon(TrayIconSetup const& setup);

}  // namespace quorble::shell::gtk
