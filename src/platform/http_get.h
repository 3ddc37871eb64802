#pragma once
// An HTTP GET whose body is handed over piece by piece as it arrives, for the
// downloader. Redirects are followed and no time-out is set: a transfer of
// several gigabytes must not be cut by one. Only http and https addresses
// are fetched. Implemented per platform (libcurl on Linux, WinHTTP on
// Windows).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lib/result.h"

namespace quorble::platform {

struct HttpHead {
  int status = 0;
  std::optional<std::uint64_t> content_length;
};

class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  // The final response's head, once redirects have been followed. False
  // ends the transfer.
  virtual bool head(HttpHead const& head) = 0;
  // A piece of the body; false ends the transfer.
  virtual bool piece(std::span<char const> bytes) = 0;
  // Asked now and then while no data arrives, where the backend can; false
  // ends the transfer. A backend that blocks in its reads asks only
  // through piece().
  virtual bool keep_waiting() = 0;
};

struct HttpGetFailure {
  bool after_head = false;  // the head had reached the sink
  std::string message;      // the client's own text
};

// Sends GET `url`, with "Range: bytes=<range_start>-" when range_start > 0.
// Succeeds when the body ended or the sink ended the transfer; the sink then
// knows which.
std::optional<HttpGetFailure> http_get(std::string const& url, std::uint64_t range_start, HttpBodySink& sink);

}  // namespace quorble::platform
