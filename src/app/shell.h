#pragma once
// The seam between the core and a window shell backend (GTK/WebKitGTK on
// Linux; a WebView2 backend fills the same functions on Windows).
//
// The backend, on the main thread:
//  - installs App::set_main_poster (run a task on the main loop) and
//    App::set_event_sink (deliver a host event to the page's listeners);
//  - registers its shell operations ("window.minimize", "tray.set_icon" …)
//    in App::shell_operations;
//  - serves every request under its own origin from Context::assets;
//  - hands every bridge call to App::router and returns the reply to the page;
//  - hides the main window on a close request, and returns from run() with the
//    exit code once an exit is requested.

#include <span>
#include <string_view>

#include "app/app.h"
#include "lib/assets.h"

namespace quorble::shell {

struct Context {
  assets::AssetServer const& assets;
  std::span<const unsigned char> window_icon;  // PNG
  bool automation = false;                     // allow WebDriver to drive the window
};

// What run() reports when the shell cannot start at all.
inline constexpr int NoDisplayExitCode = 1;

// Runs the event loop; returns the requested exit code.
int run(App& app, Context const& context);

}  // namespace quorble::shell
