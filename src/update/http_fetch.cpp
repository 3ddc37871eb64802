#include "update/http_fetch.h"

#include <curl/curl.h>

#include "platform/linux/curl_handle.h"

namespace quorble::update {

namespace {

constexpr long MaxRedirects = 10;
constexpr long ConnectTimeoutSeconds = 30;
// A transfer slower than this for this long has stalled; the page would
// otherwise show a progress bar that never moves again.
constexpr long StallBytesPerSecond = 1;
constexpr long StallSeconds = 60;
constexpr long ReceiveBufferBytes = 256 * 1024;

class Get {
 public:
  Get(std::string const& url, BodyHandlers const& handlers) : url_(url), handlers_(handlers) {}

  Result<Unit> run() {
    curl_ = platform::new_curl();
    if (!curl_) return fail("cannot start an HTTP session");
    CURL* const c = curl_.get();
    curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, StallBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curl_error_);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Get::on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);

    CURLcode const rc = curl_easy_perform(c);
    if (failure_) return *failure_;
    if (rc != CURLE_OK) return fail(curl_error_[0] != '\0' ? curl_error_ : curl_easy_strerror(rc));
    // An empty body calls no write callback, yet its status still counts.
    if (!started_) {
      if (auto started = start(); !started) return started.error();
    }
    return Unit{};
  }

 private:
  // Bodies of redirects that curl follows never reach this callback, so the
  // first piece belongs to the final response.
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto* get = static_cast<Get*>(self);
    std::size_t const length = size * count;
    try {
      if (!get->started_) {
        if (auto started = get->start(); !started) {
          get->failure_ = started.error();
          return 0;
        }
      }
      if (auto taken = get->handlers_.on_piece({data, length}); !taken) {
        get->failure_ = taken.error();
        return 0;
      }
    } catch (std::exception const& e) {
      get->failure_ = Error{e.what()};
      return 0;
    }
    return length;
  }

  Result<Unit> start() {
    started_ = true;
    long status = 0;
    curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return fail("server returned HTTP " + std::to_string(status));
    curl_off_t length = -1;
    curl_easy_getinfo(curl_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> stated;
    if (length >= 0) stated = static_cast<std::uint64_t>(length);
    return handlers_.on_start ? handlers_.on_start(stated) : Result<Unit>(Unit{});
  }

  std::string const& url_;
  BodyHandlers const& handlers_;
  platform::CurlHandle curl_;
  bool started_ = false;
  std::optional<Error> failure_;
  char curl_error_[CURL_ERROR_SIZE] = {};
};

}  // namespace

Result<Unit> http_get(std::string const& url, BodyHandlers const& handlers) { return Get(url, handlers).run(); }

Result<std::string> http_get_text(std::string const& url, std::size_t max_bytes) {
  std::string body;
  BodyHandlers handlers;
  handlers.on_piece = [&](std::span<char const> piece) -> Result<Unit> {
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
