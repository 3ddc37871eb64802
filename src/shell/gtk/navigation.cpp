#include "shell/gtk/navigation.h"

#include <array>
#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

namespace {

using navigation::Verdict;

// The desktop's URL handler; tests put a recorder of their own first on PATH.
constexpr char const* UrlOpener = "xdg-open";

char const* request_uri(WebKitURIRequest* request) {
  char const* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

char const* action_uri(WebKitNavigationAction* action) {
  return request_uri(webkit_navigation_action_get_request(action));
}

navigation::Step step_of(WebKitNavigationAction* action) {
  if (webkit_navigation_action_is_redirect(action) != FALSE) return navigation::Step::Redirect;
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return navigation::Step::UserLink;
    default:
      return webkit_navigation_action_is_user_gesture(action) != FALSE ? navigation::Step::UserLink
                                                                         : navigation::Step::Load;
  }
}

// What the page may still do with a text: the rest of the menu is a browser's.
bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

}  // namespace

Navigation::Navigation(WebKitWebView* view, navigation::SignInPages pages, log::Logger& logger,
                       AwayChanged on_away)
    : view_(view), policy_(std::move(pages)), log_(logger), on_away_(std::move(on_away)) {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(on_uri_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
}

Navigation::~Navigation() { g_signal_handlers_disconnect_by_data(view_, this); }

gboolean Navigation::on_decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer self) {
  auto& nav = *static_cast<Navigation*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return nav.decide_navigation(decision);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return nav.decide_new_window(decision);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return nav.decide_response(decision);
  }
  return FALSE;
}

gboolean Navigation::decide_navigation(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string const uri = action_uri(action);
  switch (policy_.request(uri, step_of(action))) {
    case Verdict::Show:
      webkit_policy_decision_use(decision);
      break;
    case Verdict::LoadApp:
      // WebKit follows no redirect to the app's scheme; the load is made anew.
      webkit_policy_decision_ignore(decision);
      load_later(uri);
      break;
    case Verdict::OpenInBrowser:
      webkit_policy_decision_ignore(decision);
      open_in_browser(uri);
      break;
    case Verdict::Refuse:
      webkit_policy_decision_ignore(decision);
      refuse("navigation", uri);
      break;
  }
  return TRUE;
}

gboolean Navigation::decide_new_window(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string const uri = action_uri(action);
  webkit_policy_decision_ignore(decision);
  if (navigation::Policy::new_window(uri) == Verdict::OpenInBrowser) {
    open_in_browser(uri);
  } else {
    refuse("new window", uri);
  }
  return TRUE;
}

gboolean Navigation::decide_response(WebKitPolicyDecision* decision) {
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // Frames inside the app page load what they like; they never get the bridge.
  if (webkit_response_policy_decision_is_main_frame_main_resource(response) == FALSE) return FALSE;
  std::string const uri = request_uri(webkit_response_policy_decision_get_request(response));
  switch (policy_.main_frame_response(uri)) {
    case Verdict::Show:
      return FALSE;  // WebKit's own handling: show what it can show
    case Verdict::OpenInBrowser:
      webkit_policy_decision_ignore(decision);
      open_in_browser(uri);
      return TRUE;
    case Verdict::LoadApp:
    case Verdict::Refuse:
      webkit_policy_decision_ignore(decision);
      refuse("page", uri);
      return TRUE;
  }
  return FALSE;
}

GtkWidget* Navigation::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  // window.open: the page gets no second window, the browser gets the address.
  auto& nav = *static_cast<Navigation*>(self);
  std::string const uri = action_uri(action);
  if (navigation::Policy::new_window(uri) == Verdict::OpenInBrowser) {
    nav.open_in_browser(uri);
  } else {
    nav.refuse("new window", uri);
  }
  return nullptr;
}

void Navigation::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto& nav = *static_cast<Navigation*>(self);
  // Only the main frame's loads are reported here: what tells its own
  // navigation from a frame's.
  if (event == WEBKIT_LOAD_STARTED) nav.policy_.main_frame_started();
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
  char const* uri = webkit_web_view_get_uri(view);
  bool const away = nav.policy_.shown(uri != nullptr ? uri : "");
  if (away == nav.away_) return;
  nav.away_ = away;
  if (nav.on_away_) nav.on_away_(away);
}

void Navigation::on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer self) {
  // Moves on a redirect of the main frame before the redirect is decided.
  char const* uri = webkit_web_view_get_uri(view);
  static_cast<Navigation*>(self)->policy_.main_frame_at(uri != nullptr ? uri : "");
}

gboolean Navigation::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  auto& nav = *static_cast<Navigation*>(self);
  std::string const failed = uri != nullptr ? uri : "";
  // Stopped on purpose: by these rules, or by a newer load.
  bool const stopped = error->domain == WEBKIT_POLICY_ERROR ||
                       g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) != FALSE;
  if (!stopped && nav.policy_.main_frame_failed(failed) == Verdict::OpenInBrowser) nav.open_in_browser(failed);
  // WebKit's error page would take the app's place; the app keeps the window.
  return navigation::is_app_address(failed) ? FALSE : TRUE;
}

gboolean Navigation::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                     gpointer) {
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr;) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    item = item->next;
    if (!is_editing_action(webkit_context_menu_item_get_stock_action(entry))) {
      webkit_context_menu_remove(menu, entry);
    }
  }
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

void Navigation::refuse(std::string_view what, std::string_view uri) {
  // The scheme alone: an address may carry tokens.
  log_.warn(log::TargetLib, "[web] refused a " + std::string(what) + " to a " + navigation::scheme_of(uri) +
                                ": address");
}

void Navigation::open_in_browser(std::string const& uri) {
  std::array<char*, 3> argv{const_cast<char*>(UrlOpener), const_cast<char*>(uri.c_str()), nullptr};
  GError* raw = nullptr;
  // No shell between: the address is one argument, whatever it holds.
  if (g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &raw) == FALSE) {
    GErrorPtr const error(raw);
    log_.warn(log::TargetLib, std::string("[web] could not open the system browser: ") + error->message);
  }
}

void Navigation::load_later(std::string uri) {
  struct Load {
    GObjectPtr<WebKitWebView> view;
    std::string uri;
  };
  // From the loop, not inside the decision that WebKit still waits for.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto const* load = static_cast<Load const*>(data);
        webkit_web_view_load_uri(load->view.get(), load->uri.c_str());
        return G_SOURCE_REMOVE;
      },
      new Load{GObjectPtr<WebKitWebView>::ref(view_), std::move(uri)},
      [](gpointer data) { delete static_cast<Load*>(data); });
}

}  // namespace quorble::shell::gtk
