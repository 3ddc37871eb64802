#pragma once
// Image bytes as they arrive from the build (the window icon) or from the
// page (Base64 PNG for the tray).

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

Result<GObjectPtr<GdkPixbuf>> load_png(std::span<const unsigned char> bytes);

// Standard alphabet with padding; anything else is refused rather than
// skipped, so a damaged string never turns into a damaged file.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace quorble::shell::gtk
