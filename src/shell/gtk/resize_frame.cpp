/*
 * Wraps the page in an overlay and lays eight transparent event boxes along its edges and corners.
 * Each strip stores its GdkWindowEdge as object data, sets its resize cursor once realized, and
 * turns a primary press into a window-manager resize drag. A window-state handler hides every
 * strip while the window is maximised or fullscreen and shows them again otherwise. strips_ keeps
 * the strip pointers so they can be toggled and disconnected together.
 */
#include "shell/gtk/resize_frame.h"

#include <array>

namespace quorble::shell::gtk {

namespace {

// Wide enough to hit without hunting, narrow enough to leave the page its edge.
constexpr int EdgePx = 5;
// Corners are wider than edges so a diagonal resize is easier to hit.
constexpr int CornerPx = 14;
constexpr char const* EdgeKey = "quorble-resize-edge";

// A FILL alignment makes the strip span that axis; the other alignment pins it to one side at the
// thickness set in the constructor.
struct Strip {
  GdkWindowEdge edge;
  GtkAlign halign;
  GtkAlign valign;
  char const* cursor;
};

// Corners last, so they lie above the edges they overlap.
constexpr std::array<Strip, 8> Strips{{
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, "s-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, "se-resize"},
}};

void set_cursor(GtkWidget* strip, gpointer name) {
  // The overlay gives each of its children a window of the child's size: the cursor covers the strip only.
  GdkWindow* window = gtk_widget_get_window(strip);
  auto const cursor = GObjectPtr<GdkCursor>::adopt(
      gdk_cursor_new_from_name(gdk_window_get_display(window), static_cast<char const*>(name)));
  gdk_window_set_cursor(window, cursor.get());
}

}  // namespace

ResizeFrame::ResizeFrame(GtkWindow* window, GtkWidget* content)
    : window_(window), overlay_(GObjectPtr<GtkWidget>::ref_sink(gtk_overlay_new())) {
  gtk_container_add(GTK_CONTAINER(overlay_.get()), content);
  for (Strip const& s : Strips) {
    GtkWidget* strip = gtk_event_box_new();
    // Nothing is painted, so the page shows through the strips.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(strip), FALSE);
    gtk_widget_set_halign(strip, s.halign);
    gtk_widget_set_valign(strip, s.valign);
    // Example: NORTH (FILL, START) is an edge and asks for -1 by 5 px, spanning the width;
    // NORTH_WEST (START, START) is a corner and asks for 14 by 14 px.
    bool const corner = s.halign != GTK_ALIGN_FILL && s.valign != GTK_ALIGN_FILL;
    int const thickness = corner ? CornerPx : EdgePx;
    gtk_widget_set_size_request(strip, s.halign == GTK_ALIGN_FILL ? -1 : thickness,
                                s.valign == GTK_ALIGN_FILL ? -1 : thickness);
    // The edge lives on the widget so one static on_press serves all eight strips.
    g_object_set_data(G_OBJECT(strip), EdgeKey, GINT_TO_POINTER(s.edge));
    // Connected after realize so the strip's GdkWindow exists when set_cursor runs; the cursor
    // names are string literals, so the pointer outlives every strip.
    g_signal_connect_after(strip, "realize", G_CALLBACK(set_cursor), const_cast<char*>(s.cursor));
    g_signal_connect(strip, "button-press-event", G_CALLBACK(on_press), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_.get()), strip);
    strips_ = g_list_prepend(strips_, strip);
  }
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
}

ResizeFrame::~ResizeFrame() {
  g_signal_handlers_disconnect_by_data(window_, this);
  // The strips belong to the overlay and may outlive this object, so their handlers are removed
  // here.
  for (GList* s = strips_; s != nullptr; s = s->next) g_signal_handlers_disconnect_by_data(s->data, this);
  g_list_free(strips_);
}

void ResizeFrame::set_enabled(bool enabled) {
  for (GList* s = strips_; s != nullptr; s = s->next) gtk_widget_set_visible(GTK_WIDGET(s->data), enabled);
}

gboolean ResizeFrame::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto constexpr Fixed = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;
  // Example: a maximised window has the MAXIMIZED bit set, so the result is nonzero and all strips
  // are hidden.
  static_cast<ResizeFrame*>(self)->set_enabled((event->new_window_state & Fixed) == 0);
  return FALSE;
}

gboolean ResizeFrame::on_press(GtkWidget* strip, GdkEventButton* event, gpointer self) {
  // Other buttons and double or triple presses still return TRUE, so they stop at the strip and do
  // not reach the page beneath.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return TRUE;
  auto const edge = static_cast<GdkWindowEdge>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(strip), EdgeKey)));
  // Root coordinates, because the drag is placed on the screen rather than inside the strip.
  gtk_window_begin_resize_drag(static_cast<ResizeFrame*>(self)->window_, edge, static_cast<int>(event->button),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time);
  return TRUE;
}

}  // namespace quorble::shell::gtk
