/*
 * Connects page JavaScript to the app's router and pushes host events back to the page. The
 * constructor registers a reply-capable message handler in the isolated bridge world. It also
 * injects two document-start scripts limited to the app's pages: the relay in that world, then the
 * page bridge with the host version filled in. on_message checks that each message is text, parses
 * it into a call and passes it to the router, answering through the kept reply once the router
 * calls back. deliver runs a relay call in the attached view's bridge world, but only while that
 * view shows an app page.
 */
#include "shell/gtk/bridge.h"

#include <memory>
#include <string>

#include "app_config.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/bridge_scripts.h"

namespace quorble::shell::gtk {

namespace {

constexpr std::string_view VersionPlaceholder = "@HOST_VERSION@";
constexpr char const* EventSourceUri = "quorble://app/host-event";

using ScriptReply = std::shared_ptr<WebKitScriptMessageReply>;

using UserScript = CHandle<WebKitUserScript, webkit_user_script_unref>;

UserScript app_page_script(std::string const& source, char const* world) {
  // Top frame only and only on the app's own pages: an iframe or a page of
  // another origin gets neither script.
  char const* const allow_list[] = {AppUriPattern, nullptr};
  // With no world, the script runs in the page's main world; with one, it runs in that isolated
  // world.
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr)
          : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow_list, nullptr);
  return UserScript(script);
}

std::string page_bridge_source() {
  std::string source(page_bridge_script());
  // Only the first occurrence of the placeholder is replaced; a script without it is returned
  // unchanged.
  if (auto const at = source.find(VersionPlaceholder); at != std::string::npos) {
    source.replace(at, VersionPlaceholder.size(), config::Version);
  }
  return source;
}

// The relay expects one JSON string: {ok:true,value} or {ok:false,error}.
void answer(ScriptReply const& reply, GObjectPtr<JSCContext> const& context, Result<json> const& result) {
  json const outcome = result.ok() ? json{{"ok", true}, {"value", result.value()}}
                                   : json{{"ok", false}, {"error", result.error().message}};
  // The result is serialised compactly, with invalid UTF-8 replaced rather than thrown on, so any
  // result can be answered.
  std::string const text = outcome.dump(-1, ' ', false, json::error_handler_t::replace);
  auto const value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply.get(), value.get());
}

}  // namespace

Bridge::Bridge(App& app, WebKitUserContentManager* content)
    : app_(app), content_(GObjectPtr<WebKitUserContentManager>::ref(content)) {
  // The signal detail names the handler, so this callback receives only messages sent to
  // BridgeHandler; it is connected before registration so that no message can arrive unheard.
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + BridgeHandler).c_str(),
                   G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, BridgeHandler, BridgeWorld);
  // The relay first: the page bridge's first call must find it listening.
  webkit_user_content_manager_add_script(content, app_page_script(std::string(relay_script()), BridgeWorld).get());
  webkit_user_content_manager_add_script(content, app_page_script(page_bridge_source(), nullptr).get());
}

Bridge::~Bridge() { g_signal_handlers_disconnect_by_data(content_.get(), this); }

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* raw_reply,
                            gpointer self) {
  auto& bridge = *static_cast<Bridge*>(self);
  // The reference lives until the (possibly asynchronous) answer is given.
  ScriptReply const reply(webkit_script_message_reply_ref(raw_reply), webkit_script_message_reply_unref);
  auto context = GObjectPtr<JSCContext>::ref(jsc_value_get_context(value));

  // Every path answers and returns TRUE, which tells WebKit that the reply is handled here.
  if (!jsc_value_is_string(value)) {
    answer(reply, context, fail("malformed bridge message: expected text"));
    return TRUE;
  }
  GCharPtr const text(jsc_value_to_string(value));
  // Refused before a value is built: too deep to handle, or not text.
  auto call = parse_bridge_call(text.get());
  if (!call) {
    answer(reply, context, call.error());
    return TRUE;
  }
  auto& [name, args] = call.value();
  bridge.app_.router.call(name, std::move(args),
                          [reply, context](Result<json> result) { answer(reply, context, result); });
  return TRUE;
}

void Bridge::deliver(std::string_view event, json const& payload) const {
  // Events are dropped while no view is attached or while its page is not under AppStartUri, such
  // as a sign-in page.
  if (view_ == nullptr) return;
  char const* uri = webkit_web_view_get_uri(view_);
  if (uri == nullptr || !is_app_uri(uri)) return;
  std::string const message =
      json{{"event", event}, {"payload", payload}}.dump(-1, ' ', false, json::error_handler_t::replace);
  // A JSON string is also a JavaScript string literal.
  std::string const script = "globalThis.quorbleRelay?.deliver(" + json(message).dump() + ");";
  // The script runs in the bridge world with no callback, so its result and any error are ignored.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), BridgeWorld,
                                      EventSourceUri, nullptr, nullptr, nullptr);
}

}  // namespace quorble::shell::gtk
