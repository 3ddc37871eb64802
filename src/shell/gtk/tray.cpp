#include "shell/gtk/tray.h"

#include <string>
#include <system_error>

#include "app_config.h"
#include "shell/gtk/image_data.h"

namespace quorble::shell::gtk {

namespace {

constexpr char const* DefaultIconFile = "tray-default.png";
constexpr char const* OpenLabel = "Open Quorble";
constexpr char const* QuitLabel = "Quit Quorble";

void remove_quietly(std::filesystem::path const& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

}  // namespace

Tray::Tray(RuntimeDir const& files, std::span<const unsigned char> default_png, log::Logger& logger, Actions actions)
    : files_(files), actions_(std::move(actions)), menu_(GObjectPtr<GtkWidget>::ref_sink(gtk_menu_new())) {
  if (auto written = files_.write(DefaultIconFile, default_png); written) {
    default_icon_ = written.value();
  } else {
    logger.warn(log::TargetLib, "tray icon: " + written.error().message);
  }
  std::string const id(config::TrayIconId);
  std::string const title(config::ProductName);
  indicator_ = GObjectPtr<AppIndicator>::adopt(app_indicator_new_with_path(
      id.c_str(), default_icon_.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS, files_.path().c_str()));
  app_indicator_set_title(indicator_.get(), title.c_str());

  add_item(OpenLabel, G_CALLBACK(on_open));
  add_item(QuitLabel, G_CALLBACK(on_quit));
  gtk_widget_show_all(menu_.get());
  app_indicator_set_menu(indicator_.get(), GTK_MENU(menu_.get()));
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray() {
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  forget_custom_icon();
  if (!default_icon_.empty()) remove_quietly(default_icon_);
  gtk_widget_destroy(menu_.get());
}

void Tray::add_item(char const* label, GCallback activate) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  g_signal_connect(item, "activate", activate, this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
}

Result<Unit> Tray::set_icon(std::optional<std::vector<std::uint8_t>> const& png) {
  std::string const description(config::ProductName);
  if (!png) {
    app_indicator_set_icon_full(indicator_.get(), default_icon_.c_str(), description.c_str());
    forget_custom_icon();
    return Unit{};
  }
  if (auto image = load_png(*png); !image) return fail(image.error().message);
  // A new name each time: tray hosts cache icons by name.
  auto const name = "tray-icon-" + std::to_string(++custom_icons_written_) + ".png";
  auto written = files_.write(name, *png);
  if (!written) return fail(written.error().message);
  app_indicator_set_icon_full(indicator_.get(), written.value().c_str(), description.c_str());
  forget_custom_icon();
  custom_icon_ = written.value();
  return Unit{};
}

void Tray::forget_custom_icon() {
  if (custom_icon_) remove_quietly(*custom_icon_);
  custom_icon_.reset();
}

void Tray::on_open(GtkMenuItem*, gpointer self) {
  if (auto const& open = static_cast<Tray*>(self)->actions_.open) open();
}

void Tray::on_quit(GtkMenuItem*, gpointer self) {
  if (auto const& quit = static_cast<Tray*>(self)->actions_.quit) quit();
}

}  // namespace quorble::shell::gtk
