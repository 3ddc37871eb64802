#pragma once
// What the main window may show. The app's own pages always; the pages of a
// desktop Google sign-in only while one runs; every other web address goes to
// the system browser and anything else is refused. Window shells ask these
// rules at the points their web view lets them decide and carry out the verdict.

#include <optional>
#include <string>
#include <string_view>

namespace quorble::navigation {

// An absolute address split into the parts the rules compare. Scheme and host
// are lower case; the port is empty when the address names none.
struct Address {
  std::string scheme;
  std::string host;
  std::string port;
  std::string path;
  std::string query;  // without "?", still percent-encoded

  static std::optional<Address> parse(std::string_view uri);
  // scheme://host[:port], with the scheme's default port left out.
  [[nodiscard]] std::string origin() const;
  // The first value of a query parameter, percent-decoded ("+" is a blank).
  [[nodiscard]] std::optional<std::string> query_value(std::string_view name) const;
};

[[nodiscard]] bool is_app_address(std::string_view uri);
[[nodiscard]] bool is_web_address(std::string_view uri);
// The scheme alone, for log lines: addresses may carry tokens.
[[nodiscard]] std::string scheme_of(std::string_view uri);

// Where a desktop Google sign-in goes: Google's authorization endpoint, and
// the service's page that Google sends the window back to.
struct SignInPages {
  std::string authorization_endpoint;
  std::string native_callback;
};

// The pages of this build's service.
SignInPages configured_sign_in_pages();

enum class Verdict {
  Show,           // the frame loads it
  OpenInBrowser,  // the app stays; the system browser opens the address
  Refuse,         // nothing happens but a log line
  LoadApp,        // the redirect ends a sign-in: the shell loads this app address itself
};

// How a navigation request came about.
enum class Step {
  Load,      // a frame's or a script's own load (an iframe's src, location.assign)
  UserLink,  // the user followed a link or sent a form, or a script acted on the user's click
  Redirect,  // the server of the previous address sent it here
};

class Policy {
 public:
  explicit Policy(SignInPages pages);

  // A frame asks to load `uri`; which frame is not known (the main frame's
  // answer comes with main_frame_response).
  Verdict request(std::string_view uri, Step step);
  // The main frame starts a load: of the address last asked for, unless a
  // frame asked for another since.
  void main_frame_started();
  // The main frame's address changed to `uri`: a load or one of its redirects
  // (before its request is decided), or the page it shows.
  void main_frame_at(std::string_view uri);
  // The main frame has an answer for `uri` and is about to show it.
  [[nodiscard]] Verdict main_frame_response(std::string_view uri) const;
  // target=_blank, window.open.
  [[nodiscard]] static Verdict new_window(std::string_view uri);
  // The main frame's load of `uri` failed before it showed anything.
  [[nodiscard]] Verdict main_frame_failed(std::string_view uri) const;

  // The main frame shows `uri` now; answers whether that is a page other than
  // the app's (a sign-in page), for which the shell offers the way back. Back
  // at the app, the sign-in is over.
  bool shown(std::string_view uri);
  [[nodiscard]] bool signing_in() const { return signing_in_; }

 private:
  [[nodiscard]] bool starts_sign_in(std::string_view uri) const;
  [[nodiscard]] bool is_sign_in_page(std::string_view uri) const;
  [[nodiscard]] bool is_callback(std::string_view uri) const;
  [[nodiscard]] Verdict request_app(std::string_view uri, Step step);
  [[nodiscard]] Verdict request_web(std::string_view uri, Step step) const;

  SignInPages pages_;
  std::optional<Address> authorization_;
  std::optional<Address> callback_;
  bool app_shown_ = true;        // nothing else has been shown yet
  bool start_asked_ = false;     // the last address asked for starts a sign-in
  bool signing_in_ = false;
  std::string main_frame_at_;    // the main frame's address, and the one before it
  std::string main_frame_was_;
};

}  // namespace quorble::navigation
