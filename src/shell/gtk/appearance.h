#pragma once
// The app's background, for what the host draws itself before and beside the
// page: the client's splash and title bar use the same two colours.

#include <gtk/gtk.h>

#include "lib/window_theme.h"

namespace quorble::shell::gtk {

inline bool desktop_prefers_dark() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark != FALSE;
}

// Makes GTK, and with it the web view's native popups and the colour that
// app_background() is asked for, follow the page's theme; "auto" goes back
// to the desktop's own choice, read before the first change.
inline void follow_window_theme(WindowTheme theme, bool desktop_dark) {
  bool const dark = theme == WindowTheme::Dark || (theme == WindowTheme::Auto && desktop_dark);
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

inline GdkRGBA app_background(bool dark) {
  // #17191c and #f6f7f9
  return dark ? GdkRGBA{0x17 / 255.0, 0x19 / 255.0, 0x1c / 255.0, 1.0}
              : GdkRGBA{0xf6 / 255.0, 0xf7 / 255.0, 0xf9 / 255.0, 1.0};
}

}  // namespace quorble::shell::gtk
