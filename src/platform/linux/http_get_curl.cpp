/*
 * Performs one HTTP or HTTPS GET through libcurl and streams the response into an HttpBodySink.
 * CurlGet::run parses the address, configures an easy handle and registers three callbacks that
 * all receive the same CurlGet. Header lines are gathered per response and reset at each status
 * line. At the blank line ending a final head, the head goes to the sink once, and body pieces
 * follow it. A periodic tick lets the sink stop the transfer and aborts it after too long without
 * any data. The result is nullopt on success or when the sink ended the transfer, otherwise a
 * failure that records whether a head had already been delivered.
 */
#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http_get.h"
#include "platform/linux/curl_handle.h"

namespace quorble::platform {

namespace {

// Handed to CURLOPT_MAXREDIRS, which only matters while follow_redirects is on.
constexpr long MaxRedirects = 10;
// Fewer, larger pieces per callback keep a fast local transfer cheap.
constexpr long ReceiveBufferBytes = 1024 * 1024;

// Deleters that let unique_ptr release curl's URL handle and header list with curl's own free
// functions.
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;

// Case-insensitive prefix test in which only the text is lowered, so the prefix must already be
// lowercase; "Location: /a" matches "location:".
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

using Clock = std::chrono::steady_clock;

// State of a single transfer. libcurl's callbacks hold its address from setup until
// curl_easy_perform returns, so it must stay where it is during run.
class CurlGet {
 public:
  CurlGet(HttpBodySink& sink, HttpOptions const& limits) : sink_(sink), limits_(limits) {}
  std::optional<HttpGetFailure> run(std::string const& url, std::uint64_t range_start);

 private:
  // libcurl C callbacks whose self argument is the CurlGet. Returning anything but size*count, or
  // nonzero from the tick, aborts the transfer.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  static int on_tick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  bool header_line(std::string_view line);
  bool deliver_head();
  [[nodiscard]] std::string absolute(std::string const& location) const;

  HttpBodySink& sink_;
  HttpOptions const limits_;
  // Anything from the server: a line of a head or a piece of a body.
  Clock::time_point last_heard_ = Clock::now();
  // Set by on_tick when the silence limit passes; run checks it before anything else.
  bool silent_ = false;
  // Taken from the latest Content-Range and cleared at every status line, so only the final
  // response's values reach the head.
  std::optional<std::uint64_t> range_start_;
  std::optional<std::uint64_t> complete_length_;
  // Both outlive the handle that points at them.
  UrlHandle url_;
  HeaderList headers_;
  CurlHandle curl_;
  // Kept apart from location_ because a Location header with an empty value still marks a redirect
  // curl will follow.
  bool location_seen_ = false;
  std::string location_;  // as the server wrote it
  // Makes sure the sink gets at most one head. It is also passed as the first field of any
  // failure.
  bool head_delivered_ = false;
  // The sink declined a head or a piece, or asked to stop; run then reports no failure.
  bool sink_ended_ = false;
  // Zeroed so that an empty first byte means curl left no detail.
  char curl_error_[CURL_ERROR_SIZE] = {};
};

std::optional<HttpGetFailure> CurlGet::run(std::string const& url, std::uint64_t range_start) {
  // Parsed without guessing a scheme: a bare word is a mistake to report, not
  // a host name to look up.
  url_.reset(curl_url());
  if (!url_) return HttpGetFailure{false, "out of memory"};
  // With flags 0 no default scheme is guessed, so a bare word fails here with curl's URL error
  // text.
  if (CURLUcode const rc = curl_url_set(url_.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
    return HttpGetFailure{false, curl_url_strerror(rc)};
  }
  curl_ = new_curl();
  if (!curl_) return HttpGetFailure{false, "cannot start an HTTP session"};
  // For example, range_start 500 sends "Range: bytes=500-", which asks for everything from byte
  // 500 on. At 0 headers_ stays null and no extra header is set.
  if (range_start > 0) {
    auto const range = "Range: bytes=" + std::to_string(range_start) + "-";
    headers_.reset(curl_slist_append(nullptr, range.c_str()));
    if (!headers_) return HttpGetFailure{false, "out of memory"};
  }
  CURL* const c = curl_.get();
  curl_easy_setopt(c, CURLOPT_CURLU, url_.get());
  // The address comes from the page: only web transfers, never local files.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, limits_.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaxRedirects);
  // Keeps curl from using signals for its timeouts, which a multithreaded process cannot rely on.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A proxy's CONNECT reply never reaches header_line, where its status line would be mistaken for
  // the response.
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
  // Only connecting has a time limit; a transfer that has started is bounded by the silence check
  // in on_tick.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers_.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curl_error_);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlGet::on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlGet::on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
  // Also consulted while no data flows, before the head too, so a stalled
  // server can still be paused or cancelled, and its silence noticed.
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CurlGet::on_tick);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  // The transfer-info callback is only called with progress turned on.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  // Restarts the silence clock at the transfer, not at construction.
  last_heard_ = Clock::now();
  CURLcode const rc = curl_easy_perform(c);
  // Checked first because on_tick's abort also makes curl return an error code, which would
  // otherwise be reported instead.
  if (silent_) return HttpGetFailure{head_delivered_, silence_text(head_delivered_, limits_.silence)};
  // A stop the sink asked for is not a failure.
  if (sink_ended_) return std::nullopt;
  if (rc != CURLE_OK) {
    // Prefers curl's detailed error buffer over the generic text for the code.
    return HttpGetFailure{head_delivered_, curl_error_[0] != '\0' ? curl_error_ : curl_easy_strerror(rc)};
  }
  // A redirect curl chose not to follow ends without a head we acted on.
  if (!head_delivered_) (void)deliver_head();
  return std::nullopt;
}

std::size_t CurlGet::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<CurlGet*>(self)->last_heard_ = Clock::now();
  // Returns 0, aborting the transfer, only when the head delivered at the blank line was declined.
  return static_cast<CurlGet*>(self)->header_line({data, size * count}) ? size * count : 0;
}

std::size_t CurlGet::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto* get = static_cast<CurlGet*>(self);
  get->last_heard_ = Clock::now();
  // Delivers the head first if the blank line did not, so the sink always sees a head before any
  // piece.
  if (!get->head_delivered_ && !get->deliver_head()) return 0;
  if (!get->sink_.piece({data, size * count})) {
    get->sink_ended_ = true;
    return 0;
  }
  return size * count;
}

int CurlGet::on_tick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* get = static_cast<CurlGet*>(self);
  if (!get->sink_.keep_waiting()) {
    get->sink_ended_ = true;
    return 1;
  }
  // For example, with a 30 s limit and the last data 10 s ago, the transfer goes on.
  if (Clock::now() - get->last_heard_ < get->limits_.silence) return 0;
  get->silent_ = true;
  return 1;
}

bool CurlGet::header_line(std::string_view line) {
  // Each status line begins a new response, such as one after a 100 Continue or a followed
  // redirect, so the previous response's headers are dropped.
  if (line.starts_with("HTTP/")) {
    location_seen_ = false;
    location_.clear();
    range_start_.reset();
    complete_length_.reset();
  } else if (constexpr std::string_view Location = "location:"; starts_with_nocase(line, Location)) {
    location_seen_ = true;
    auto value = line.substr(Location.size());
    // Trims leading spaces and tabs and trailing whitespace including CRLF: "Location:  /next\r\n"
    // gives "/next". An all-blank value gives npos at both ends, and npos+1 wraps to 0, leaving an
    // empty string.
    auto const first = value.find_first_not_of(" \t");
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    location_ = std::string(value.substr(0, value.find_last_not_of(" \t\r\n") + 1));
  } else if (constexpr std::string_view Range = "content-range:"; starts_with_nocase(line, Range)) {
    HttpHead read;
    // Parsed into a scratch HttpHead; only its two range fields are kept.
    read_content_range(line.substr(Range.size()), read);
    range_start_ = read.range_start;
    complete_length_ = read.complete_length;
  } else if ((line == "\r\n" || line == "\n") && !head_delivered_) {
    long code = 0;
    curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code);
    // A 1xx is interim, and a 3xx with Location while following is one curl will chase, so the
    // next head is the real one. A 304 without Location is delivered.
    bool const interim = code < 200;
    bool const followed = limits_.follow_redirects && code >= 300 && code < 400 && location_seen_;
    if (!interim && !followed) return deliver_head();
  }
  return true;
}

// A redirect's target, relative ones resolved against the address asked for
// (redirects are not followed when the caller reads them).
std::string CurlGet::absolute(std::string const& location) const {
  // Works on a copy so url_ keeps the requested address. Setting a relative reference on a handle
  // that already holds a URL resolves it, so "/next" gains the request's scheme and host. Any
  // failure returns the text unchanged.
  UrlHandle resolved(curl_url_dup(url_.get()));
  if (!resolved || curl_url_set(resolved.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return location;
  char* text = nullptr;
  if (curl_url_get(resolved.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) return location;
  std::string out(text);
  // The string came from curl's allocator and must go back through curl_free.
  curl_free(text);
  return out;
}

bool CurlGet::deliver_head() {
  // Set before asking the sink, so a declined head is never offered again, including by run's
  // fallback.
  head_delivered_ = true;
  long code = 0;
  curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code);
  curl_off_t length = -1;
  curl_easy_getinfo(curl_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  HttpHead head{static_cast<int>(code), std::nullopt, range_start_, complete_length_, {}};
  // curl reports -1 while the length is unknown, which leaves content_length empty.
  if (length >= 0) head.content_length = static_cast<std::uint64_t>(length);
  if (!location_.empty()) head.location = absolute(location_);
  // A false return makes the header or body callback abort the transfer.
  if (!sink_.head(head)) {
    sink_ended_ = true;
    return false;
  }
  return true;
}

}  // namespace

std::optional<HttpGetFailure> http_get(std::string const& url, std::uint64_t range_start, HttpBodySink& sink,
                                       HttpOptions const& limits) {
  // The temporary CurlGet lives until run returns, covering the whole transfer.
  return CurlGet(sink, limits).run(url, range_start);
}

}  // namespace quorble::platform
