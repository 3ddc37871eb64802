/*
 * Decides what the page may ask of the window shell by looking names up in a fixed table of
 * facilities, each with the operations it grants. check_shell_operation splits a
 * "facility.operation" name at its first dot and asks is_permitted. is_permitted finds the
 * facility by a linear scan of the table, then the operation in that facility's list. A name that
 * matches no entry is refused with the text built by not_allowed. Nothing is granted by prefix or
 * pattern: every operation must be listed by its exact name.
 */
#include "lib/permissions.h"

#include <algorithm>
#include <vector>

namespace quorble::permissions {

namespace {

// One facility and the operations it grants; the string_views point at string literals, so the
// table holds no text of its own.
struct Grant {
  std::string_view facility;
  std::vector<std::string_view> operations;
};

// Showing, hiding, unminimising or focusing the window and setting its size,
// position or title are deliberately absent: only the host's own code does that.
std::vector<Grant> const Grants{
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "supports_multiple_windows", "shell_version", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"log", {"log"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                      "register_action_types", "register_listener", "remove_active", "request_permission",
                      "show"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"shell", {"execute", "kill"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
              "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
                "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                "scale_factor", "scene_identifier", "set_badge_count", "set_overlay_icon", "start_dragging",
                "theme", "title", "toggle_maximize", "unmaximize"}},
};

}  // namespace

// Both lookups compare exactly and are case sensitive, so "Window" finds no facility; an unknown
// facility is refused before any operation is looked at.
bool is_permitted(std::string_view facility, std::string_view operation) {
  auto const grant = std::find_if(Grants.begin(), Grants.end(), [&](Grant const& g) { return g.facility == facility; });
  if (grant == Grants.end()) return false;
  return std::find(grant->operations.begin(), grant->operations.end(), operation) != grant->operations.end();
}

// Gives every refusal the same shape, "<name> not allowed", which is what the web client receives.
std::string not_allowed(std::string_view name) { return std::string(name) + " not allowed"; }

// Splits at the first dot. "window.close" checks window/close and is granted. "window.set_title"
// is refused as "window.set_title not allowed". "a.b.c" checks operation "b.c" of facility "a". A
// name with no dot is refused, and so is "updater.", whose operation is empty.
Result<Unit> check_shell_operation(std::string_view name) {
  auto const dot = name.find('.');
  if (dot == std::string_view::npos) return fail(not_allowed(name));
  if (!is_permitted(name.substr(0, dot), name.substr(dot + 1))) return fail(not_allowed(name));
  return Unit{};
}

}  // namespace quorble::permissions
