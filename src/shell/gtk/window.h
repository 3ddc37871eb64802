#pragma once
// The main window: an undecorated toplevel that hides on a close request
// (the page stays loaded) and reports its size and maximised state.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/app.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

// Sizes in device pixels, as the page's own devicePixelRatio would give them.
struct WindowGeometry {
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(WindowGeometry const&) const = default;
};

inline json to_json(WindowGeometry const& g) {
  return json{{"width", g.width}, {"height", g.height}, {"maximized", g.maximized}};
}

class MainWindow {
 public:
  using GeometryChanged = std::function<void(WindowGeometry const&)>;

  MainWindow(std::span<const unsigned char> icon_png, log::Logger& logger, GeometryChanged on_geometry);
  ~MainWindow();
  MainWindow(MainWindow const&) = delete;
  MainWindow& operator=(MainWindow const&) = delete;

  [[nodiscard]] GtkWindow* get() const { return GTK_WINDOW(window_.get()); }

  // What the tray's "Open" does: every step is attempted because window
  // managers differ in which of them brings a hidden window back. An
  // activation token (from a notification's click) lets a desktop that
  // prevents focus stealing give the window the focus.
  void show(std::string const& activation_token = {});
  void hide();
  void toggle_maximize();

  [[nodiscard]] bool minimized() const;
  [[nodiscard]] bool maximized() const;
  [[nodiscard]] WindowGeometry geometry() const;

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  void report_geometry();
  [[nodiscard]] bool has_state(GdkWindowState flag) const;

  GObjectPtr<GtkWidget> window_;
  GeometryChanged on_geometry_;
  WindowGeometry reported_;
  // Where the window was when it was hidden: window managers place a window
  // that is mapped again anew, as if it were new.
  std::optional<GdkRectangle> hidden_at_;
};

}  // namespace quorble::shell::gtk
