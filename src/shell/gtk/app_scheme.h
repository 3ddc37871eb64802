#pragma once
// The "quorble" scheme: the web client's origin, answered from the embedded
// asset table.

#include <webkit2/webkit2.h>

#include <string_view>

#include "lib/assets.h"

namespace quorble::shell::gtk {

inline constexpr char const* AppScheme = "quorble";
inline constexpr std::string_view AppHost = "app";
inline constexpr char const* AppStartUri = "quorble://app/";
// What user scripts are limited to: the app's own pages and nothing else.
inline constexpr char const* AppUriPattern = "quorble://app/*";

[[nodiscard]] bool is_app_uri(std::string_view uri);

// Registers the scheme as secure and CORS-enabled and answers it; `assets`
// must outlive `context`.
void register_app_scheme(WebKitWebContext* context, assets::AssetServer const& assets);

}  // namespace quorble::shell::gtk
