#pragma once
// The resize border of the frameless window: thin strips along the edges and
// corners above the page, each with its resize cursor, that hand a press to
// the window manager's resize. Off while the window is maximised.

#include <gtk/gtk.h>

#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

class ResizeFrame {
 public:
  // `content` goes inside the frame; the frame resizes `window`.
  ResizeFrame(GtkWindow* window, GtkWidget* content);
  ~ResizeFrame();
  ResizeFrame(ResizeFrame const&) = delete;
  ResizeFrame& operator=(ResizeFrame const&) = delete;

  [[nodiscard]] GtkWidget* widget() const { return overlay_.get(); }
 private:
  void set_enabled(bool enabled);

  static gboolean on_press(GtkWidget* strip, GdkEventButton* event, gpointer self);
  static gboolean on_state(GtkWidget* window, GdkEventWindowState* event, gpointer self);

  GtkWindow* window_;
  GObjectPtr<GtkWidget> overlay_;
  GList* strips_ = nullptr;  // owned by the overlay; the list is ours
};

}  // namespace quorble::shell::gtk
