#pragma once
// The page's way to the host: the native handler "quorble" in the isolated
// world "quorble-bridge", the relay and page-bridge scripts, and host events
// back to the page.

#include <webkit2/webkit2.h>

#include <string_view>

#include "app/app.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

inline constexpr char const* BridgeWorld = "quorble-bridge";
inline constexpr char const* BridgeHandler = "quorble";

class Bridge {
 public:
  // Installs the handler and both scripts into `content`; do this before the
  // first page loads.
  Bridge(App& app, WebKitUserContentManager* content);
  ~Bridge();
  Bridge(Bridge const&) = delete;
  Bridge& operator=(Bridge const&) = delete;

  // The view whose app page receives host events.
  void attach(WebKitWebView* view) { view_ = view; }
  // Hands a host event to the page's listeners, if the view shows an app page.
  void deliver(std::string_view event, json const& payload) const;

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);

  App& app_;
  GObjectPtr<WebKitUserContentManager> content_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace quorble::shell::gtk
