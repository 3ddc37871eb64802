#pragma once
// The bridge's JavaScript (bridge/*.js), compiled into the program.

#include <string_view>

namespace quorble::shell::gtk {

// Runs in the isolated world and holds the native handler.
std::string_view relay_script();
// Runs in the page's main world; "@HOST_VERSION@" stands for the host's version.
std::string_view page_bridge_script();

}  // namespace quorble::shell::gtk
