#include "download/transfer.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>

#include "download/part_file.h"
#include "download/progress_pacer.h"
#include "download/sha256.h"
#include "download/trailing_hasher.h"

namespace quorble::download {

namespace {

namespace fs = std::filesystem;

constexpr long MaxRedirects = 10;
// Fewer, larger pieces per callback keep a fast local transfer cheap.
constexpr long ReceiveBufferBytes = 1024 * 1024;

struct CurlCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

class Transfer {
 public:
  Transfer(App& app, TransferRequest const& request, ControlCell const& control)
      : app_(app), req_(request), control_(control), pacer_(app.downloads.clock) {}

  Result<Ending> run();

 private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  static int on_tick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  bool header_line(std::string_view line);
  bool begin_body();
  bool body_piece(std::span<char const> piece);
  bool stop_requested();
  void emit_progress();
  Result<Ending> end_of_body();
  Ending pause();
  Ending cancel();

  App& app_;
  TransferRequest const& req_;
  ControlCell const& control_;
  // Both outlive the handle that points at them.
  UrlHandle url_;
  HeaderList headers_;
  CurlHandle curl_;
  ProgressPacer pacer_;
  bool location_seen_ = false;
  bool started_ = false;  // the final response's head has arrived
  std::optional<PartFile> file_;
  std::unique_ptr<TrailingHasher> hasher_;
  std::uint64_t written_ = 0;
  std::uint64_t total_ = 0;
  std::optional<Ending> stopped_;
  std::optional<Error> failure_;
  char curl_error_[CURL_ERROR_SIZE] = {};
};

Result<Ending> Transfer::run() {
  init_curl_once();
  // Parsed without guessing a scheme: a bare word is a mistake to report, not
  // a host name to look up.
  url_.reset(curl_url());
  if (!url_) return fail("request failed: out of memory");
  if (CURLUcode const rc = curl_url_set(url_.get(), CURLUPART_URL, req_.url.c_str(), 0); rc != CURLUE_OK) {
    return fail(std::string("request failed: ") + curl_url_strerror(rc));
  }
  curl_.reset(curl_easy_init());
  if (!curl_) return fail("request failed: cannot start an HTTP session");
  if (req_.resume_offset > 0) {
    auto const range = "Range: bytes=" + std::to_string(req_.resume_offset) + "-";
    headers_.reset(curl_slist_append(nullptr, range.c_str()));
    if (!headers_) return fail("request failed: out of memory");
  }
  CURL* const c = curl_.get();
  curl_easy_setopt(c, CURLOPT_CURLU, url_.get());
  // The address comes from the page: only web transfers, never local files.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaxRedirects);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers_.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curl_error_);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
  // Also consulted while no data flows, so a stalled server can still be
  // paused or cancelled.
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::on_tick);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  CURLcode const rc = curl_easy_perform(c);
  if (stopped_) return *stopped_ == Ending::Paused ? pause() : cancel();
  if (failure_) return *failure_;
  if (rc != CURLE_OK) {
    std::string const text = curl_error_[0] != '\0' ? curl_error_ : curl_easy_strerror(rc);
    return fail((started_ ? "stream error: " : "request failed: ") + text);
  }
  // A redirect curl chose not to follow ends without a head we acted on.
  if (!started_ && !begin_body()) return *failure_;
  return end_of_body();
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  try {
    return t->header_line({data, size * count}) ? size * count : 0;
  } catch (std::exception const& e) {
    t->failure_ = Error{std::string("request failed: ") + e.what()};
    return 0;
  }
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  try {
    return t->body_piece({data, size * count}) ? size * count : 0;
  } catch (std::exception const& e) {
    t->failure_ = Error{std::string("write error: ") + e.what()};
    return 0;
  }
}

int Transfer::on_tick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(self);
  return t->file_ && t->stop_requested() ? 1 : 0;
}

bool Transfer::header_line(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    location_seen_ = false;
  } else if (starts_with_nocase(line, "location:")) {
    location_seen_ = true;
  } else if ((line == "\r\n" || line == "\n") && !started_) {
    long code = 0;
    curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code);
    bool const interim = code < 200;
    bool const followed = code >= 300 && code < 400 && location_seen_;
    if (!interim && !followed) return begin_body();
  }
  return true;
}

bool Transfer::begin_body() {
  started_ = true;
  long code = 0;
  curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code);
  if (code < 200 || code > 299) {
    failure_ = Error{"server returned HTTP " + std::to_string(code)};
    return false;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(curl_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);

  bool const appending = code == 206 && req_.resume_offset > 0;
  auto opened = appending ? PartFile::append(req_.paths.part_file) : PartFile::create(req_.paths.part_file);
  if (!opened) {
    failure_ = Error{(appending ? "cannot open partial file: " : "cannot create partial file: ") +
                     opened.error().message};
    return false;
  }
  file_.emplace(std::move(opened).value());
  written_ = appending ? req_.resume_offset : 0;
  total_ = length >= 0 ? static_cast<std::uint64_t>(length) + written_ : req_.declared_total;
  if (total_ == 0) total_ = req_.declared_total;
  if (req_.sha256) hasher_ = std::make_unique<TrailingHasher>(req_.paths.part_file, written_);
  emit_progress();
  pacer_.mark();
  return true;
}

bool Transfer::body_piece(std::span<char const> piece) {
  if (!started_ && !begin_body()) return false;
  // The piece in hand is dropped: a paused part file ends where it was asked to.
  if (stop_requested()) return false;
  if (auto r = file_->write_all(piece); !r) {
    failure_ = Error{"write error: " + r.error().message};
    return false;
  }
  written_ += piece.size();
  if (hasher_) hasher_->advance(written_);
  if (pacer_.due()) emit_progress();
  return true;
}

bool Transfer::stop_requested() {
  switch (static_cast<Control>(control_.load())) {
    case Control::Pause: stopped_ = Ending::Paused; break;
    case Control::Cancel: stopped_ = Ending::Cancelled; break;
    default: break;
  }
  return stopped_.has_value();
}

void Transfer::emit_progress() {
  try {
    app_.emit(ProgressEvent,
              json{{"model_id", req_.model_id}, {"bytes_written", written_}, {"total_bytes", total_}});
  } catch (...) {
    // A page that cannot be told is no reason to stop the download.
  }
}

Result<Ending> Transfer::end_of_body() {
  if (auto closed = file_->close(); !closed) return fail("flush error: " + closed.error().message);
  emit_progress();
  std::error_code ec;
  if (req_.sha256) {
    auto digest = hasher_->finish();
    if (!digest) return digest.error();
    if (!digest_matches(*req_.sha256, digest.value())) {
      fs::remove(req_.paths.part_file, ec);
      return fail("integrity check failed: expected sha256 " + *req_.sha256 + ", got " + digest.value());
    }
  }
  fs::rename(req_.paths.part_file, req_.paths.final_file, ec);
  if (ec) return fail("finalize (rename) failed: " + ec.message());
  emit_progress();
  return Ending::Completed;
}

Ending Transfer::pause() {
  hasher_.reset();
  if (file_) (void)file_->close();
  emit_progress();
  curl_.reset();
  return Ending::Paused;
}

Ending Transfer::cancel() {
  hasher_.reset();
  if (file_) (void)file_->close();
  std::error_code ec;
  fs::remove(req_.paths.part_file, ec);
  curl_.reset();
  return Ending::Cancelled;
}

}  // namespace

Result<Ending> run_transfer(App& app, TransferRequest const& request, ControlCell const& control) {
  return Transfer(app, request, control).run();
}

}  // namespace quorble::download
