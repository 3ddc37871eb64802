#pragma once
// The web context of the main view: persistent website data under the app's
// data directory and the app's own scheme.

#include <webkit2/webkit2.h>

#include <filesystem>

#include "lib/assets.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

// `assets` must outlive the context.
GObjectPtr<WebKitWebContext> make_web_context(std::filesystem::path const& data_dir, assets::AssetServer const& assets,
                                              bool automation);

}  // namespace quorble::shell::gtk
