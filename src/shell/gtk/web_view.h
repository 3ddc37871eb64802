#pragma once
// The main web view, and the mouse press the page's start_dragging refers to.

#include <webkit2/webkit2.h>

#include <optional>

#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

struct ButtonPress {
  int button = 0;
  int root_x = 0;
  int root_y = 0;
  guint32 time = 0;
  bool double_click = false;  // the second press of a double click
  bool held = true;           // no release seen yet
};

class WebView {
 public:
  WebView(WebKitWebContext* context, WebKitUserContentManager* content, bool controlled_by_automation);
  ~WebView();
  WebView(WebView const&) = delete;
  WebView& operator=(WebView const&) = delete;

  [[nodiscard]] WebKitWebView* get() const { return WEBKIT_WEB_VIEW(view_.get()); }

  // What shows where a page draws no background of its own: the app's colour
  // for the app (also before it has drawn), white as in any browser for others.
  void set_app_background(bool app);

  // Closes the page for good: its web process ends, the widget goes.
  void close();

  // The last press, once: a drag or a double click consumes it (the window
  // manager gets the release of a drag, so the view never sees it). A quick
  // click may be released before the page asks for it.
  std::optional<ButtonPress> take_press();

 private:
  static gboolean on_press(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean on_release(GtkWidget* widget, GdkEventButton* event, gpointer self);
  [[nodiscard]] bool completes_double_click(GtkWidget* widget, ButtonPress const& press) const;

  GObjectPtr<GtkWidget> view_;
  std::optional<ButtonPress> press_;
  std::optional<ButtonPress> last_press_;  // taken or not
};

}  // namespace quorble::shell::gtk
