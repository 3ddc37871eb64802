/*
 * Registers the page's window.* operations, every one of them running synchronously. Two helpers
 * wrap a no-argument action or query into a handler that ignores its JSON arguments: done returns
 * null, and answer returns the query's value as JSON. The handlers hold the MainWindow, WebView
 * and LauncherBadge by reference and the GtkWindow pointer by value, so all of them must outlive
 * the registered handlers. start_dragging consumes the press recorded by the WebView and decides
 * between a maximise toggle, a window-manager move drag, or an error.
 */
#include <optional>

#include "shell/gtk/launcher_badge.h"
#include "shell/gtk/shell_operations.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"

namespace quorble::shell::gtk {

namespace {

json size_json(int width, int height) { return json{{"width", width}, {"height", height}}; }

// This falls back to the inner size while the window has no GdkWindow. Frame extents are in
// logical pixels and are scaled to device pixels, to match geometry().
json outer_size(MainWindow const& window) {
  auto const inner = window.geometry();
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window.get()));
  if (gdk_window == nullptr) return size_json(inner.width, inner.height);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  int const scale = gtk_widget_get_scale_factor(GTK_WIDGET(window.get()));
  return size_json(frame.width * scale, frame.height * scale);
}

// take_press consumes the press, so a second call without a new press fails. A double-click press
// toggles maximise, and this holds even if it has already been released. A missing press, or one
// already released, gives an error. A held press starts the move drag with that press's button,
// root position and timestamp.
Result<json> start_dragging(MainWindow& window, WebView& view) {
  auto const press = view.take_press();
  // A double click on a title bar maximises or restores, as on any desktop window; a quick one is
  // over before the page's call arrives.
  if (press && press->double_click) {
    window.toggle_maximize();
    return json(nullptr);
  }
  if (!press || !press->held) return fail("window.start_dragging: no mouse button is held down");
  gtk_window_begin_move_drag(window.get(), press->button, press->root_x, press->root_y, press->time);
  return json(nullptr);
}

}  // namespace

void add_window_operations(OperationRegistrar& registrar, MainWindow& window, WebView& view, LauncherBadge& badge) {
  auto const done = [](auto&& action) {
    return [action](json const&) -> Result<json> {
      action();
      return json(nullptr);
    };
  };
  auto const answer = [](auto&& query) { return [query](json const&) -> Result<json> { return json(query()); }; };
  // These registrations declare no parameters; their handlers ignore whatever arguments arrive.
  auto const add = [&registrar](std::string name, Handler handler) {
    registrar.add({std::move(name), {}, Runs::Sync, std::move(handler)});
  };
  GtkWindow* const gtk_window = window.get();

  add("window.minimize", done([gtk_window] { gtk_window_iconify(gtk_window); }));
  add("window.maximize", done([gtk_window] { gtk_window_maximize(gtk_window); }));
  add("window.unmaximize", done([gtk_window] { gtk_window_unmaximize(gtk_window); }));
  add("window.toggle_maximize", done([&window] { window.toggle_maximize(); }));
  // This does the same as window.toggle_maximize under a second name.
  add("window.internal_toggle_maximize", done([&window] { window.toggle_maximize(); }));
  // A close request from the page is the same as one from the window manager.
  add("window.close", done([&window] { window.hide(); }));

  add("window.is_maximized", answer([&window] { return window.maximized(); }));
  add("window.is_minimized", answer([&window] { return window.minimized(); }));
  add("window.is_visible", answer([gtk_window] { return gtk_widget_is_visible(GTK_WIDGET(gtk_window)) != FALSE; }));
  add("window.is_focused", answer([gtk_window] { return gtk_window_is_active(gtk_window) != FALSE; }));
  add("window.inner_size", answer([&window] {
        auto const g = window.geometry();
        return size_json(g.width, g.height);
      }));
  add("window.outer_size", answer([&window] { return outer_size(window); }));
  add("window.scale_factor", answer([gtk_window] { return gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window)); }));
  add("window.title", answer([gtk_window] {
        char const* title = gtk_window_get_title(gtk_window);
        return std::string(title != nullptr ? title : "");
      }));
  add("window.start_dragging", [&window, &view](json const&) { return start_dragging(window, view); });

  // The count is optional and limited to I64Range. When it is absent, badge.set receives an empty
  // optional rather than a number.
  registrar.add({"window.set_badge_count", {optional_int("count", I64Range)}, Runs::Sync,
                 [&badge](json const& args) -> Result<json> {
                   auto const found = args.find("count");
                   badge.set(found == args.end() ? std::nullopt : std::optional<long long>(found->get<long long>()));
                   return json(nullptr);
                 }});
  // Linux taskbars draw no overlay on a window's button; the launcher badge carries the count.
  add("window.set_overlay_icon", [](json const&) -> Result<json> { return json(nullptr); });
}

}  // namespace quorble::shell::gtk
