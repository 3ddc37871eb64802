#include "shell/gtk/web_context.h"

#include "lib/log.h"
#include "platform/program.h"
#include "shell/gtk/app_scheme.h"

namespace quorble::shell::gtk {

GObjectPtr<WebKitWebContext> make_web_context(std::filesystem::path const& data_dir, assets::AssetServer const& assets,
                                              bool automation) {
  // Without base directories WebKit keeps localStorage and IndexedDB in memory only.
  auto const base = data_dir / "webview";
  // It holds the sign-in tokens: the user's alone, whatever modes WebKit
  // gives the files inside.
  for (auto const& dir : {base / "data", base / "cache"}) {
    if (auto made = platform::make_private_dir(dir); !made) {
      log::global().warn(log::TargetLib, "cannot make the web view's storage private: " + made.error().message);
    }
  }
  auto const manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", (base / "data").c_str(), "base-cache-directory", (base / "cache").c_str(), nullptr));
  auto context = GObjectPtr<WebKitWebContext>::adopt(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), nullptr)));
  // One page from a local scheme: page and memory caches would only cost memory.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_app_scheme(context.get(), assets);
  webkit_web_context_set_automation_allowed(context.get(), automation ? TRUE : FALSE);
  return context;
}

}  // namespace quorble::shell::gtk
