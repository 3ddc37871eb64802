#include "lib/navigation.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app_config.h"
#include "lib/assets.h"

namespace quorble::navigation {

namespace {

constexpr std::string_view AppScheme = "quorble";
constexpr std::string_view AppHost = "app";
// The service's page that finishes a desktop Google sign-in, under its API base.
constexpr std::string_view NativeCallbackPath = "/app/api/auth/google/native-callback";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool valid_scheme(std::string_view scheme) {
  if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme.front())) == 0) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
  });
}

std::string_view default_port(std::string_view scheme) {
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  return {};
}

// Frames of the app page may hold these; none of them reaches the network.
bool is_inert_scheme(std::string_view scheme) { return scheme == "about" || scheme == "data" || scheme == "blob"; }

}  // namespace

std::optional<Address> Address::parse(std::string_view uri) {
  auto const colon = uri.find(':');
  if (colon == std::string_view::npos || !valid_scheme(uri.substr(0, colon))) return std::nullopt;
  Address address;
  address.scheme = lower(uri.substr(0, colon));
  std::string_view rest = uri.substr(colon + 1);
  rest = rest.substr(0, rest.find('#'));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto const authority_end = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authority_end);
    rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    if (auto const at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A literal IPv6 host keeps its brackets; its colons are not the port's.
    auto const host_end = authority.starts_with('[') ? authority.find(']') + 1 : 0;
    auto const port_colon = authority.find(':', host_end);
    address.host = lower(authority.substr(0, port_colon));
    if (port_colon != std::string_view::npos) address.port = std::string(authority.substr(port_colon + 1));
  }
  auto const question = rest.find('?');
  address.path = std::string(rest.substr(0, question));
  if (question != std::string_view::npos) address.query = std::string(rest.substr(question + 1));
  return address;
}

std::string Address::origin() const {
  std::string out = scheme + "://" + host;
  if (!port.empty() && port != default_port(scheme)) out += ":" + port;
  return out;
}

std::optional<std::string> Address::query_value(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    auto const amp = rest.find('&');
    std::string_view const pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    auto const eq = pair.find('=');
    std::string key = assets::percent_decode(pair.substr(0, eq));
    if (key != name) continue;
    std::string value(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    std::replace(value.begin(), value.end(), '+', ' ');
    return assets::percent_decode(value);
  }
  return std::nullopt;
}

bool is_app_address(std::string_view uri) {
  auto const address = Address::parse(uri);
  return address && address->scheme == AppScheme && address->host == AppHost;
}

bool is_web_address(std::string_view uri) {
  auto const address = Address::parse(uri);
  return address && (address->scheme == "http" || address->scheme == "https") && !address->host.empty();
}

std::string scheme_of(std::string_view uri) {
  auto const address = Address::parse(uri);
  return address ? address->scheme : std::string("(invalid)");
}

SignInPages configured_sign_in_pages() {
  return {std::string(config::GoogleAuthorizationEndpoint),
          std::string(config::ServiceOrigin) + std::string(NativeCallbackPath)};
}

Policy::Policy(SignInPages pages)
    : pages_(std::move(pages)),
      authorization_(Address::parse(pages_.authorization_endpoint)),
      callback_(Address::parse(pages_.native_callback)) {}

bool Policy::starts_sign_in(std::string_view uri) const {
  auto const address = Address::parse(uri);
  if (!address || !authorization_ || !is_web_address(uri)) return false;
  return address->origin() == authorization_->origin() && address->path == authorization_->path &&
         address->query_value("redirect_uri") == pages_.native_callback;
}

bool Policy::is_sign_in_page(std::string_view uri) const {
  auto const address = Address::parse(uri);
  if (!address || !is_web_address(uri)) return false;
  if (authorization_ && address->origin() == authorization_->origin()) return true;
  return is_callback(uri);
}

bool Policy::is_callback(std::string_view uri) const {
  auto const address = Address::parse(uri);
  return address && callback_ && is_web_address(uri) && address->origin() == callback_->origin() &&
         address->path == callback_->path;
}

Verdict Policy::request(std::string_view uri, Step step) {
  if (step != Step::Redirect) start_asked_ = app_shown_ && starts_sign_in(uri);
  if (is_app_address(uri)) return request_app(uri, step);
  if (is_web_address(uri)) return request_web(uri, step);
  // WebKit follows a redirect to file: or data: without asking; a redirect that
  // does ask goes nowhere but to the web or the app.
  auto const address = Address::parse(uri);
  return step != Step::Redirect && address && is_inert_scheme(address->scheme) ? Verdict::Show : Verdict::Refuse;
}

Verdict Policy::request_web(std::string_view uri, Step step) const {
  // A link or form that leaves the app (or the sign-in's pages): its first hop
  // goes to the browser, so nothing it redirects to ever reaches this view.
  // Other loads may be a frame's, which the main frame's answer does not cover.
  bool const staying = start_asked_ || (signing_in_ && !app_shown_ && is_sign_in_page(uri));
  return step == Step::UserLink && !staying ? Verdict::OpenInBrowser : Verdict::Show;
}

Verdict Policy::request_app(std::string_view uri, Step step) {
  if (step != Step::Redirect) return Verdict::Show;
  // The web view follows no redirect to a scheme of its own: the shell makes
  // that step itself, once per sign-in, and only for the service's callback
  // in the main frame. There the address has already moved to `uri`; any
  // other page or frame could otherwise sign the window in with its tokens.
  std::string_view const from = main_frame_at_ == uri ? main_frame_was_ : main_frame_at_;
  if (!signing_in_ || !is_callback(from)) return Verdict::Refuse;
  signing_in_ = false;
  return Verdict::LoadApp;
}

void Policy::main_frame_started() {
  // Only the main frame's own load of the address the app asked for starts a
  // sign-in; a frame that asks for it changes nothing.
  if (std::exchange(start_asked_, false)) signing_in_ = true;
}

void Policy::main_frame_at(std::string_view uri) {
  if (uri == main_frame_at_) return;
  main_frame_was_ = std::exchange(main_frame_at_, std::string(uri));
}

Verdict Policy::main_frame_response(std::string_view uri) const {
  if (is_app_address(uri)) return Verdict::Show;
  if (is_web_address(uri)) return signing_in_ && is_sign_in_page(uri) ? Verdict::Show : Verdict::OpenInBrowser;
  return Verdict::Refuse;
}

Verdict Policy::new_window(std::string_view uri) {
  return is_web_address(uri) ? Verdict::OpenInBrowser : Verdict::Refuse;
}

Verdict Policy::main_frame_failed(std::string_view uri) const {
  // A sign-in page that cannot load stays the sign-in's business: the way back is offered.
  if (!is_web_address(uri) || (signing_in_ && is_sign_in_page(uri))) return Verdict::Refuse;
  return Verdict::OpenInBrowser;
}

bool Policy::shown(std::string_view uri) {
  main_frame_at(uri);
  app_shown_ = is_app_address(uri);
  if (app_shown_) signing_in_ = false;
  return !app_shown_;
}

}  // namespace quorble::navigation
