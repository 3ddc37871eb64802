/*
 * Wraps one GTK toplevel that the page decorates and moves itself. The constructor sets its name,
 * title, default size and icon, and connects three handlers with this object as their data; the
 * destructor disconnects them before it destroys the widget. hide saves the position and size
 * unless the window is maximised, and show puts them back only while the window is still hidden,
 * then shows, deiconifies and presents it. Configure and window-state events both feed
 * report_geometry, which calls on_geometry_ only when the device-pixel size or the maximised flag
 * has changed. Maximised and minimised are read from the GdkWindow's state flags, so both read
 * false before the window is realized.
 */
#include "shell/gtk/window.h"

#include <string>

#include "app_config.h"
#include "shell/gtk/image_data.h"

namespace quorble::shell::gtk {

namespace {

constexpr int DefaultWidth = 1280;  // logical pixels
constexpr int DefaultHeight = 800;  // logical pixels

}  // namespace

MainWindow::MainWindow(std::span<const unsigned char> icon_png, log::Logger& logger, GeometryChanged on_geometry)
    : window_(GObjectPtr<GtkWidget>::ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))), on_geometry_(std::move(on_geometry)) {
  GtkWindow* window = get();
  gtk_widget_set_name(GTK_WIDGET(window), std::string(config::MainWindowLabel).c_str());
  gtk_window_set_title(window, std::string(config::ProductName).c_str());
  gtk_window_set_default_size(window, DefaultWidth, DefaultHeight);
  gtk_window_set_resizable(window, TRUE);
  // The page draws its own title bar and moves the window through start_dragging.
  gtk_window_set_decorated(window, FALSE);
  // A PNG that cannot be loaded only logs a warning; the window is still made, just without an
  // icon.
  if (auto icon = load_png(icon_png); icon) {
    gtk_window_set_icon(window, icon.value().get());
  } else {
    logger.warn(log::TargetLib, "window icon: " + icon.error().message);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
}

// Disconnecting first means no signal sent while the widget is destroyed can reach this
// half-destroyed object.
MainWindow::~MainWindow() {
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  gtk_widget_destroy(window_.get());
}

void MainWindow::show(std::string const& activation_token) {
  GtkWindow* window = get();
  if (!activation_token.empty()) gtk_window_set_startup_id(window, activation_token.c_str());
  // The move and resize happen only for a hidden window that has a saved rectangle. After hiding a
  // maximised window nothing is restored, and a show on a window that is already visible just
  // drops the stale rectangle.
  if (hidden_at_ && gtk_widget_get_visible(GTK_WIDGET(window)) == FALSE) {
    gtk_window_move(window, hidden_at_->x, hidden_at_->y);
    gtk_window_resize(window, hidden_at_->width, hidden_at_->height);
  }
  hidden_at_.reset();
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_deiconify(window);
  gtk_window_present(window);
}

void MainWindow::hide() {
  GtkWindow* window = get();
  // Returning early keeps the rectangle saved by the earlier hide.
  if (gtk_widget_get_visible(GTK_WIDGET(window)) == FALSE) return;
  hidden_at_.reset();
  // A maximised window comes back maximised on its own.
  if (!maximized()) {
    GdkRectangle at{};
    gtk_window_get_position(window, &at.x, &at.y);
    gtk_window_get_size(window, &at.width, &at.height);
    hidden_at_ = at;
  }
  gtk_widget_hide(GTK_WIDGET(window));
}

void MainWindow::toggle_maximize() {
  if (maximized()) {
    gtk_window_unmaximize(get());
  } else {
    gtk_window_maximize(get());
  }
}

// GDK's state is already current inside our signal handlers, which run
// before GtkWindow's own handlers update what gtk_window_is_maximized reads.
bool MainWindow::has_state(GdkWindowState flag) const {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(get()));
  return gdk_window != nullptr && (gdk_window_get_state(gdk_window) & flag) != 0;
}

bool MainWindow::minimized() const { return has_state(GDK_WINDOW_STATE_ICONIFIED); }

bool MainWindow::maximized() const { return has_state(GDK_WINDOW_STATE_MAXIMIZED); }

WindowGeometry MainWindow::geometry() const {
  int width = 0;
  int height = 0;
  gtk_window_get_size(get(), &width, &height);
  int const scale = gtk_widget_get_scale_factor(GTK_WIDGET(get()));
  // Logical pixels times the scale factor: a 1280x800 window at scale 2 is reported as 2560x1600.
  return WindowGeometry{width * scale, height * scale, maximized()};
}

// Returning TRUE stops the default handler, which would destroy the window.
gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->hide();
  return TRUE;  // keep the window, and with it the page and its state
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->report_geometry();
  return FALSE;
}

gboolean MainWindow::on_state(GtkWidget*, GdkEventWindowState*, gpointer self) {
  static_cast<MainWindow*>(self)->report_geometry();
  return FALSE;
}

void MainWindow::report_geometry() {
  auto const now = geometry();
  // reported_ starts out all zero, so the first event that gives a nonzero size is always
  // reported.
  if (now == reported_) return;  // moves also arrive as configure events
  reported_ = now;
  if (on_geometry_) on_geometry_(now);
}

}  // namespace quorble::shell::gtk
