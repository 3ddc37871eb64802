// The StatusNotifierItem icon through AppIndicator. The tray host reads icons
// by file name, so every icon is written to the private runtime directory.

#include <libayatana-appindicator/app-indicator.h>

#include <optional>
#include <string>
#include <system_error>

#include "app_config.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/tray_icon.h"

namespace quorble::shell::gtk {

namespace {

// The default icon's name inside the runtime directory; the custom icons' "tray-icon-N.png" names
// never take this one, so replacing or removing a custom icon leaves the default in place.
constexpr char const* DefaultIconFile = "tray-default.png";

// Failures are dropped on purpose: a file that is already gone, or one that cannot be removed,
// leaves nothing for teardown or icon replacement to do.
void remove_quietly(std::filesystem::path const& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

// Besides the default file, at most one custom icon file stays on disk, and its path is held in
// custom_icon_.
class IndicatorTrayIcon final : public TrayIcon {
 public:
  // The indicator gets the default icon's full path as its icon and the runtime directory as its
  // theme path; the menu is only pointed to, and the caller keeps owning it.
  IndicatorTrayIcon(RuntimeDir const& files, std::filesystem::path default_icon, GtkMenu* menu)
      : files_(files), default_icon_(std::move(default_icon)) {
    std::string const id(config::TrayIconId);
    std::string const title(config::ProductName);
    indicator_ = GObjectPtr<AppIndicator>::adopt(app_indicator_new_with_path(
        id.c_str(), default_icon_.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS, files_.path().c_str()));
    app_indicator_set_title(indicator_.get(), title.c_str());
    app_indicator_set_menu(indicator_.get(), menu);
    app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  }

  // The host is told to hide the icon first, and only then are the files it reads removed.
  ~IndicatorTrayIcon() override {
    app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
    forget_custom_icon();
    remove_quietly(default_icon_);
  }

  // The order is write, switch, then delete the old file, so the host is never pointed at a file
  // already removed: the first call shows tray-icon-1.png, and the second writes tray-icon-2.png,
  // switches to it, then deletes tray-icon-1.png. If the write fails, the shown icon and
  // custom_icon_ are left as they were, though the counter has still moved on.
  Result<Unit> show_png(std::span<const std::uint8_t> png) override {
    // A new name each time: tray hosts cache icons by name.
    auto const name = "tray-icon-" + std::to_string(++custom_icons_written_) + ".png";
    auto written = files_.write(name, png);
    if (!written) return fail(written.error().message);
    set_icon_file(written.value());
    forget_custom_icon();
    custom_icon_ = written.value();
    return Unit{};
  }

  // The icon switches before the custom file is deleted, for the same reason as in show_png.
  void show_default() override {
    set_icon_file(default_icon_);
    forget_custom_icon();
  }

 private:
  void set_icon_file(std::filesystem::path const& file) {
    std::string const description(config::ProductName);
    app_indicator_set_icon_full(indicator_.get(), file.c_str(), description.c_str());
  }

  void forget_custom_icon() {
    if (custom_icon_) remove_quietly(*custom_icon_);
    custom_icon_.reset();
  }

  RuntimeDir const& files_;
  std::filesystem::path default_icon_;
  GObjectPtr<AppIndicator> indicator_;
  std::optional<std::filesystem::path> custom_icon_;
  unsigned custom_icons_written_ = 0;
};

}  // namespace

// The default PNG is written before any indicator exists; if that fails, the error is returned
// with a "default icon: " prefix and no icon is made.
Result<std::unique_ptr<TrayIcon>> make_indicator_tray_icon(TrayIconSetup const& setup) {
  auto written = setup.files.write(DefaultIconFile, setup.default_png);
  if (!written) return fail("default icon: " + written.error().message);
  return std::unique_ptr<TrayIcon>(
      std::make_unique<IndicatorTrayIcon>(setup.files, std::move(written).value(), setup.menu));
}

}  // namespace quorble::shell::gtk
