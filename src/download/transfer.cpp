#include "download/transfer.h"

#include <exception>
#include <memory>
#include <span>
#include <system_error>

#include "download/progress_pacer.h"
#include "download/sha256.h"
#include "download/trailing_hasher.h"
#include "platform/file.h"
#include "platform/http_get.h"

namespace quorble::download {

namespace {

namespace fs = std::filesystem;

constexpr int PartialContent = 206;

bool success_status(int status) { return status >= 200 && status <= 299; }

// What the HTTP backend hands over is turned into the part file, progress
// events and the digest here, the same on every platform.
class Transfer final : public platform::HttpBodySink {
 public:
  Transfer(App& app, TransferRequest const& request, ControlCell const& control)
      : app_(app), req_(request), control_(control), pacer_(app.downloads.clock) {}

  Result<Ending> run();

  bool head(platform::HttpHead const& head) override;
  bool piece(std::span<char const> bytes) override;
  bool keep_waiting() override { return !stop_requested(); }

 private:
  bool begin_body(platform::HttpHead const& head);
  bool write_piece(std::span<char const> bytes);
  bool stop_requested();
  void emit_progress();
  Result<Ending> end_of_body();
  Ending pause();
  Ending cancel();

  App& app_;
  TransferRequest const& req_;
  ControlCell const& control_;
  ProgressPacer pacer_;
  bool started_ = false;  // the final response's head has arrived
  std::optional<platform::File> file_;
  std::unique_ptr<TrailingHasher> hasher_;
  std::uint64_t written_ = 0;
  std::uint64_t total_ = 0;
  std::optional<Ending> stopped_;
  std::optional<Error> failure_;
};

Result<Ending> Transfer::run() {
  auto const failure = platform::http_get(req_.url, req_.resume_offset, *this);
  if (stopped_) return *stopped_ == Ending::Paused ? pause() : cancel();
  if (failure_) return *failure_;
  if (failure) return fail((failure->after_head ? "stream error: " : "request failed: ") + failure->message);
  if (!started_) return fail("request failed: the server sent no response");
  return end_of_body();
}

bool Transfer::head(platform::HttpHead const& head) {
  try {
    return begin_body(head);
  } catch (std::exception const& e) {
    failure_ = Error{std::string("request failed: ") + e.what()};
    return false;
  }
}

bool Transfer::piece(std::span<char const> bytes) {
  try {
    return write_piece(bytes);
  } catch (std::exception const& e) {
    failure_ = Error{std::string("write error: ") + e.what()};
    return false;
  }
}

bool Transfer::begin_body(platform::HttpHead const& head) {
  started_ = true;
  if (!success_status(head.status)) {
    failure_ = Error{"server returned HTTP " + std::to_string(head.status)};
    return false;
  }
  bool const appending = head.status == PartialContent && req_.resume_offset > 0;
  auto opened = appending ? platform::File::append(req_.paths.part_file) : platform::File::create(req_.paths.part_file);
  if (!opened) {
    failure_ = Error{(appending ? "cannot open partial file: " : "cannot create partial file: ") +
                     opened.error().message};
    return false;
  }
  file_.emplace(std::move(opened).value());
  written_ = appending ? req_.resume_offset : 0;
  total_ = head.content_length ? *head.content_length + written_ : req_.declared_total;
  if (total_ == 0) total_ = req_.declared_total;
  if (req_.sha256) hasher_ = std::make_unique<TrailingHasher>(req_.paths.part_file, written_);
  emit_progress();
  pacer_.mark();
  return true;
}

bool Transfer::write_piece(std::span<char const> bytes) {
  // The piece in hand is dropped: a paused part file ends where it was asked to.
  if (stop_requested()) return false;
  if (auto r = file_->write_all(bytes); !r) {
    failure_ = Error{"write error: " + r.error().message};
    return false;
  }
  written_ += bytes.size();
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
    // The reader's handle is closed before the file is renamed or deleted,
    // which Windows would otherwise refuse.
    hasher_.reset();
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
  return Ending::Paused;
}

Ending Transfer::cancel() {
  hasher_.reset();
  if (file_) (void)file_->close();
  std::error_code ec;
  fs::remove(req_.paths.part_file, ec);
  return Ending::Cancelled;
}

}  // namespace

Result<Ending> run_transfer(App& app, TransferRequest const& request, ControlCell const& control) {
  return Transfer(app, request, control).run();
}

}  // namespace quorble::download
