/*
 * Builds the tray's Open and Quit menu and picks XEmbed when a tray host is present, else
 * AppIndicator. A failure is kept as text, which created() and set_icon report.
 */
#include "shell/gtk/tray.h"

#include <string>

#include "shell/gtk/image_data.h"

namespace quorble::shell::gtk {

namespace {

constexpr char const* OpenLabel = "Open Quorble";
constexpr char const* QuitLabel = "Quit Quorble";

}  // namespace

Tray::Tray(RuntimeDir const& files, std::span<const unsigned char> default_png, log::Logger& logger, Actions actions)
    : actions_(std::move(actions)), menu_(GObjectPtr<GtkWidget>::ref_sink(gtk_menu_new())) {
  add_item(OpenLabel, G_CALLBACK(on_open));
  add_item(QuitLabel, G_CALLBACK(on_quit));
  gtk_widget_show_all(menu_.get());

  TrayIconSetup const setup{.files = files,
                            .default_png = default_png,
                            .menu = GTK_MENU(menu_.get()),
                            .left_click = [this] { on_open(nullptr, this); }};
  bool const xembed = xembed_tray_present();
  auto icon = xembed ? make_xembed_tray_icon(setup) : make_indicator_tray_icon(setup);
  if (icon) {
    icon_ = std::move(icon).value();
    logger.debug(log::TargetLib, std::string("tray icon through ") + (xembed ? "the XEmbed system tray" : "AppIndicator"));
  } else {
    failure_ = icon.error().message;
  }
}

Result<Unit> Tray::created() const {
  if (icon_) return Unit{};
  return fail(failure_);
}

Tray::~Tray() {
  // The icon was built with the menu, so it goes before the menu is destroyed.
  icon_.reset();
  gtk_widget_destroy(menu_.get());
}

void Tray::add_item(char const* label, GCallback activate) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  g_signal_connect(item, "activate", activate, this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
}

Result<Unit> Tray::set_icon(std::optional<std::vector<std::uint8_t>> const& png) {
  // Without an icon, this returns the failure recorded at construction.
  if (auto made = created(); !made) return made;
  if (!png) {
    icon_->show_default();
    return Unit{};
  }
  // The PNG is decoded first, so bad bytes fail with the decoder's message and leave the shown
  // icon as it was.
  if (auto image = load_png(*png); !image) return fail(image.error().message);
  return icon_->show_png(*png);
}

void Tray::on_open(GtkMenuItem*, gpointer self) {
  // An action left empty in Actions makes its item do nothing.
  if (auto const& open = static_cast<Tray*>(self)->actions_.open) open();
}

void Tray::on_quit(GtkMenuItem*, gpointer self) {
  if (auto const& quit = static_cast<Tray*>(self)->actions_.quit) quit();
}

}  // namespace quorble::shell::gtk
