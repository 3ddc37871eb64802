// The XEmbed system tray icon. GtkStatusIcon is deprecated in GTK 3 but is
// still its only client of that protocol, and the protocol is what gives the
// program its own left click.

#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "app_config.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/image_data.h"
#include "shell/gtk/tray_icon.h"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace quorble::shell::gtk {

namespace {

class XembedTrayIcon final : public TrayIcon {
 public:
  XembedTrayIcon(GObjectPtr<GdkPixbuf> default_icon, GtkMenu* menu, std::function<void()> left_click)
      : default_icon_(std::move(default_icon)),
        menu_(menu),
        left_click_(std::move(left_click)),
        icon_(GObjectPtr<GtkStatusIcon>::adopt(gtk_status_icon_new_from_pixbuf(default_icon_.get()))) {
    std::string const product(config::ProductName);
    name_icon_window();
    gtk_status_icon_set_title(icon_.get(), product.c_str());
    gtk_status_icon_set_tooltip_text(icon_.get(), product.c_str());
    // GtkStatusIcon acts on the press; the program acts on the release over the icon, and ignores
    // presses, double clicks and pointer motion.
    g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(on_button_press), nullptr);
    g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(on_button_release), this);
    gtk_status_icon_set_visible(icon_.get(), TRUE);
  }

  ~XembedTrayIcon() override {
    g_signal_handlers_disconnect_by_data(icon_.get(), this);
    gtk_status_icon_set_visible(icon_.get(), FALSE);
  }

  Result<Unit> show_png(std::span<const std::uint8_t> png) override {
    auto image = load_png(png);
    if (!image) return fail(image.error().message);
    gtk_status_icon_set_from_pixbuf(icon_.get(), image.value().get());
    return Unit{};
  }

  void show_default() override { gtk_status_icon_set_from_pixbuf(icon_.get(), default_icon_.get()); }

 private:
  // The icon's id becomes its window's class, which is how outside tools find it. Not through
  // gtk_status_icon_set_name: that unrealizes and shows again the icon window already embedded in
  // the tray, which unbalances GDK's update freezes ("gdk_window_thaw_toplevel_updates" criticals).
  void name_icon_window() {
    guint32 const xid = gtk_status_icon_get_x11_window_id(icon_.get());
    if (xid == 0) return;
    std::string id(config::TrayIconId);
    XClassHint hint{id.data(), id.data()};
    XSetClassHint(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), xid, &hint);
  }

  static gboolean on_button_press(GtkStatusIcon*, GdkEventButton*, gpointer) { return TRUE; }

  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    // The pointer is grabbed while a button is down: a release elsewhere still comes here.
    if (event->x < 0 || event->y < 0 || event->x >= gdk_window_get_width(event->window) ||
        event->y >= gdk_window_get_height(event->window)) {
      return TRUE;
    }
    auto* tray = static_cast<XembedTrayIcon*>(self);
    if (event->button == GDK_BUTTON_PRIMARY) {
      if (tray->left_click_) tray->left_click_();
    } else if (event->button == GDK_BUTTON_SECONDARY) {
      gtk_menu_popup_at_pointer(tray->menu_, reinterpret_cast<GdkEvent*>(event));
    }
    return TRUE;
  }

  GObjectPtr<GdkPixbuf> default_icon_;
  GtkMenu* menu_;
  std::function<void()> left_click_;
  GObjectPtr<GtkStatusIcon> icon_;
};

}  // namespace

bool xembed_tray_present() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  auto const selection = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  return XGetSelectionOwner(xdisplay, gdk_x11_get_xatom_by_name_for_display(display, selection.c_str())) != None;
}

Result<std::unique_ptr<TrayIcon>> make_xembed_tray_icon(TrayIconSetup const& setup) {
  auto icon = load_png(setup.default_png);
  if (!icon) return fail("default icon: " + icon.error().message);
  return std::unique_ptr<TrayIcon>(std::make_unique<XembedTrayIcon>(std::move(icon).value(), setup.menu, setup.left_click));
}

}  // namespace quorble::shell::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
