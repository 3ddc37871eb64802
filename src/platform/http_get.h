#pragma once
// An HTTP GET whose body is handed over piece by piece as it arrives, for the
// downloader. Redirects are followed. A transfer of several gigabytes must
// not be cut by a time-out on the whole, so only a connection that is not
// made, or a server that goes silent, ends it (HttpOptions). Only http and
// https addresses are fetched. Implemented per platform (libcurl on Linux,
// WinHTTP on Windows).

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quorble::platform {

struct HttpHead {
  int status = 0;
  std::optional<std::uint64_t> content_length;
  // From Content-Range: the first byte a 206 carries, and the whole file's
  // length (all a 416's "bytes */N" tells).
  std::optional<std::uint64_t> range_start;
  std::optional<std::uint64_t> complete_length;
  // Where a redirect that was not followed points, as an absolute address.
  std::string location;
};

struct HttpOptions {
  std::chrono::milliseconds connect{30'000};
  // Neither the head nor a byte of the body for this long: the server has
  // stalled.
  std::chrono::milliseconds silence{60'000};
  // False: a redirect's head reaches the sink, with its location, and the
  // caller decides whether to go there.
  bool follow_redirects = true;
};

class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  // The final response's head, once redirects have been followed. False
  // ends the transfer.
  virtual bool head(HttpHead const& head) = 0;
  // A piece of the body; false ends the transfer.
  virtual bool piece(std::span<char const> bytes) = 0;
  // Asked now and then while no data arrives, before the head too, where
  // the backend can; false ends the transfer. A backend that blocks in its
  // reads asks only through piece().
  virtual bool keep_waiting() = 0;
};

struct HttpGetFailure {
  bool after_head = false;  // the head had reached the sink
  std::string message;      // the client's own text, or what went silent
};

// Sends GET `url`, with "Range: bytes=<range_start>-" when range_start > 0.
// Succeeds when the body ended or the sink ended the transfer; the sink then
// knows which.
std::optional<HttpGetFailure> http_get(std::string const& url, std::uint64_t range_start, HttpBodySink& sink,
                                       HttpOptions const& limits = {});

namespace detail {
inline std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}
}  // namespace detail

// "bytes 100-199/1000", "bytes 100-199/*" or "bytes */1000" (blanks around
// it allowed) into `head`; anything else leaves it as it was.
inline void read_content_range(std::string_view value, HttpHead& head) {
  auto const first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return;
  value = value.substr(first, value.find_last_not_of(" \t\r\n") + 1 - first);
  constexpr std::string_view Unit = "bytes ";
  if (!value.starts_with(Unit)) return;
  value.remove_prefix(Unit.size());
  auto const slash = value.find('/');
  if (slash == std::string_view::npos) return;
  auto const range = value.substr(0, slash);
  auto const complete = value.substr(slash + 1);
  if (range != "*") {
    auto const dash = range.find('-');
    if (dash == std::string_view::npos) return;
    auto const start = detail::decimal(range.substr(0, dash));
    if (!start || !detail::decimal(range.substr(dash + 1))) return;
    head.range_start = start;
  }
  if (complete != "*") head.complete_length = detail::decimal(complete);
}

// What a failure for a silent server says.
inline std::string silence_text(bool after_head, std::chrono::milliseconds silence) {
  auto const seconds = std::to_string((silence.count() + 999) / 1000) + " s";
  return after_head ? "no data from the server for " + seconds : "no answer from the server within " + seconds;
}

}  // namespace quorble::platform
