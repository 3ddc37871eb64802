#pragma once
// The app's background, for what the host draws itself before and beside the
// page: the client's splash and title bar use the same two colours.

#include <gtk/gtk.h>

namespace quorble::shell::gtk {

inline bool desktop_prefers_dark() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark != FALSE;
}

inline GdkRGBA app_background(bool dark) {
  // #17191c and #f6f7f9
  return dark ? GdkRGBA{0x17 / 255.0, 0x19 / 255.0, 0x1c / 255.0, 1.0}
              : GdkRGBA{0xf6 / 255.0, 0xf7 / 255.0, 0xf9 / 255.0, 1.0};
}

}  // namespace quorble::shell::gtk
