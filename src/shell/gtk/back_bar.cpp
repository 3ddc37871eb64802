/*
 * Builds the bar as a styled GtkEventBox holding a back button and a close button, hidden until
 * set_shown turns it on, and routes input to the Actions the owner supplies. The buttons call back
 * and close. Escape on the window calls back only while the bar is visible. A primary press on the
 * bar starts a window move, and a double press toggles maximize. The destructor disconnects the
 * handlers from the window and the bar, since both were connected with this as user data.
 */
#include "shell/gtk/back_bar.h"

#include <glib.h>

#include <string>

#include "lib/host_texts.h"
#include "shell/gtk/appearance.h"

namespace quorble::shell::gtk {

namespace {

// The client's own title bar in its light and dark themes.
constexpr char const* BarStyle = R"css(
  .quorble-back-bar { background: #f6f7f9; color: #1d1f23; border-bottom: 1px solid rgba(0,0,0,0.12); }
  .quorble-back-bar.dark { background: #17191c; color: #e6e8eb; border-bottom-color: rgba(255,255,255,0.12); }
  .quorble-back-bar button { min-height: 0; padding: 4px 10px; margin: 3px 6px; color: inherit; }
)css";

// The text is always used as the tooltip and the accessible name, so an icon-only button such as
// close still has a label.
GtkWidget* labelled_button(char const* icon, std::string_view text, bool show_text) {
  GtkWidget* button = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_add(GTK_CONTAINER(box), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_MENU));
  std::string const label(text);
  if (show_text) gtk_container_add(GTK_CONTAINER(box), gtk_label_new(label.c_str()));
  gtk_container_add(GTK_CONTAINER(button), box);
  gtk_widget_set_tooltip_text(button, label.c_str());
  atk_object_set_name(gtk_widget_get_accessible(button), label.c_str());
  return button;
}

}  // namespace

BackBar::BackBar(GtkWindow* window, Actions actions) : window_(window), actions_(std::move(actions)) {
  // The texts are chosen by the first language name GLib reports for the user.
  HostTexts const& texts = host_texts(g_get_language_names()[0]);

  // An event box with a window of its own, so presses between the buttons can move the window.
  bar_ = GObjectPtr<GtkWidget>::ref_sink(gtk_event_box_new());
  GtkStyleContext* style = gtk_widget_get_style_context(bar_.get());
  gtk_style_context_add_class(style, "quorble-back-bar");
  // The dark class is decided once, here, from the desktop preference at construction.
  if (desktop_prefers_dark()) gtk_style_context_add_class(style, "dark");
  auto const css = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), BarStyle, -1, nullptr);
  // The provider is attached to the whole screen, so its rules apply to any widget carrying these
  // classes; the screen holds its own reference after css goes out of scope.
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(bar_.get()), GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* back = labelled_button("go-previous-symbolic", texts.back_to_app, true);
  gtk_widget_set_name(back, "quorble-back-to-app");
  GtkWidget* close = labelled_button("window-close-symbolic", texts.close, false);
  gtk_widget_set_name(close, "quorble-back-bar-close");
  gtk_box_pack_start(GTK_BOX(row), back, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bar_.get()), row);
  gtk_widget_show_all(row);
  // The row is shown, but the bar itself is excluded from show_all, so showing the whole window
  // leaves it hidden until set_shown(true).
  gtk_widget_set_no_show_all(bar_.get(), TRUE);

  g_signal_connect_swapped(back, "clicked", G_CALLBACK(+[](BackBar* self) { self->actions_.back(); }), this);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(+[](BackBar* self) { self->actions_.close(); }), this);
  g_signal_connect(bar_.get(), "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);
}

BackBar::~BackBar() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(bar_.get(), this);
}

void BackBar::set_shown(bool shown) { gtk_widget_set_visible(bar_.get(), shown ? TRUE : FALSE); }

gboolean BackBar::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto& bar = *static_cast<BackBar*>(self);
  // Returning FALSE lets Escape reach other handlers while the bar is hidden.
  if (event->keyval != GDK_KEY_Escape || gtk_widget_get_visible(bar.bar_.get()) == FALSE) return FALSE;
  bar.actions_.back();
  return TRUE;
}

gboolean BackBar::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto& bar = *static_cast<BackBar*>(self);
  // Other buttons pass through; every primary press is consumed, including triple presses, which
  // do nothing.
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (event->type == GDK_2BUTTON_PRESS) {
    bar.actions_.toggle_maximize();
  } else if (event->type == GDK_BUTTON_PRESS) {
    gtk_window_begin_move_drag(bar.window_, static_cast<int>(event->button), static_cast<int>(event->x_root),
                               static_cast<int>(event->y_root), event->time);
  }
  return TRUE;
}

}  // namespace quorble::shell::gtk
