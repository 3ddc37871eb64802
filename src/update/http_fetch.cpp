/*
 * Fetches a URL without the transport following redirects, so each hop is checked first: only
 * https to https, or http(s) between loopback hosts, at most ten times. A fresh Sink per attempt
 * receives the head and body pieces, turning a bad status or a handler's error into a failure and
 * a 3xx with a Location into the next hop. http_get_text gathers a body into a string under a size
 * cap.
 */
#include "update/http_fetch.h"

#include <algorithm>
#include <cctype>

#include "platform/http_get.h"

namespace quorble::update {

namespace {

constexpr int MaxRedirects = 10;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Empty when the URL has no "://", so such a target never counts as https.
std::string scheme_of(std::string_view url) {
  auto const end = url.find("://");
  return end == std::string_view::npos ? std::string() : lower(url.substr(0, end));
}

// The host of an http(s) address, without user, port or brackets.
std::string host_of(std::string_view url) {
  auto const start = url.find("://");
  if (start == std::string_view::npos) return {};
  auto authority = url.substr(start + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto const at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) return lower(authority.substr(1, authority.find(']') - 1));
  return lower(authority.substr(0, authority.find(':')));
}

bool is_loopback(std::string_view url) {
  auto const host = host_of(url);
  // Any 127.x address counts as loopback, as does the name localhost.
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// Only https may lead on, and only to https: a redirect must not take the
// update from a protected connection to one anybody on the way can change.
// The stand-in update host of the tests answers on loopback over http.
Result<Unit> check_redirect(std::string const& from, std::string const& to) {
  bool const secure = scheme_of(from) == "https" && scheme_of(to) == "https";
  // Local hops allow an http or https target, but both ends must be loopback.
  bool const local = is_loopback(from) && is_loopback(to) && scheme_of(to).starts_with("http");
  if (secure || local) return Unit{};
  return fail("refused a redirect from " + from + " to " + to + ": only https may lead to https");
}

class Sink final : public platform::HttpBodySink {
 public:
  explicit Sink(BodyHandlers const& handlers) : handlers_(handlers) {}

  bool head(platform::HttpHead const& head) override {
    // A 3xx without a Location falls through to the status check and fails as an HTTP error.
    if (head.status >= 300 && head.status < 400 && !head.location.empty()) {
      redirect = head.location;
      return false;
    }
    if (head.status < 200 || head.status > 299) return stop(fail("server returned HTTP " + std::to_string(head.status)));
    if (!handlers_.on_start) return true;
    return take(handlers_.on_start(head.content_length));
  }
  bool piece(std::span<char const> bytes) override { return take(handlers_.on_piece(bytes)); }
  bool keep_waiting() override { return true; }

  std::optional<std::string> redirect;
  std::optional<Error> failure;

 private:
  // Returning false ends the transfer; `failure` records why.
  bool take(Result<Unit> const& taken) { return taken ? true : stop(taken.error()); }
  bool stop(Error error) {
    failure = std::move(error);
    return false;
  }
  // Held by reference: the handlers must outlive the Sink, which http_get ensures by building one
  // per attempt in its own frame.
  BodyHandlers const& handlers_;
};

}  // namespace

Result<Unit> http_get(std::string const& url, BodyHandlers const& handlers) {
  platform::HttpOptions options;
  // Each redirect is looked at before it is followed.
  options.follow_redirects = false;
  std::string current = url;
  for (int redirects = 0;; ++redirects) {
    Sink sink(handlers);
    auto const failure = platform::http_get(current, 0, sink, options);
    // Checked before the transport's result, so the Sink's own reason is what the caller sees.
    if (sink.failure) return *sink.failure;
    if (sink.redirect) {
      // `redirects` counts hops already followed, so after ten the eleventh is refused.
      if (redirects == MaxRedirects) return fail("too many redirects");
      if (auto allowed = check_redirect(current, *sink.redirect); !allowed) return allowed.error();
      current = *sink.redirect;
      continue;
    }
    if (failure) return fail(failure->message);
    return Unit{};
  }
}

Result<std::string> http_get_text(std::string const& url, std::size_t max_bytes) {
  std::string body;
  BodyHandlers handlers;
  handlers.on_piece = [&](std::span<char const> piece) -> Result<Unit> {
    // Checked before appending, so a body of exactly max_bytes passes and the string never grows
    // past the cap.
    if (body.size() + piece.size() > max_bytes) {
      return fail("response is larger than " + std::to_string(max_bytes) + " bytes");
    }
    body.append(piece.data(), piece.size());
    return Unit{};
  };
  auto got = http_get(url, handlers);
  if (!got) return got.error();
  return body;
}

}  // namespace quorble::update
