#pragma once
// The slim native bar above a page that is not the app's (a sign-in page,
// which has no title bar of ours): "Back to Quorble", Escape doing the same,
// a close button, and room to move the window by.

#include <gtk/gtk.h>

#include <functional>

#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

class BackBar {
 public:
  struct Actions {
    std::function<void()> back;
    std::function<void()> close;
    std::function<void()> toggle_maximize;
  };

  // `window` receives the Escape key and is what a drag on the bar moves.
  BackBar(GtkWindow* window, Actions actions);
  ~BackBar();
  BackBar(BackBar const&) = delete;
  BackBar& operator=(BackBar const&) = delete;

  [[nodiscard]] GtkWidget* widget() const { return bar_.get(); }
  void set_shown(bool shown);

 private:
  static gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean on_press(GtkWidget* widget, GdkEventButton* event, gpointer self);

  GtkWindow* window_;
  Actions actions_;
  GObjectPtr<GtkWidget> bar_;
};

}  // namespace quorble::shell::gtk
