#include "download/transfer.h"

#include <exception>
#include <memory>
#include <span>
#include <system_error>

#include "download/progress_pacer.h"
#include "download/digest_text.h"
#include "download/trailing_hasher.h"
#include "platform/file.h"
#include "platform/http_get.h"

namespace quorble::download {

namespace {

namespace fs = std::filesystem;

constexpr int PartialContent = 206;
constexpr int RangeNotSatisfiable = 416;

bool success_status(int status) { return status >= 200 && status <= 299; }

// What the HTTP backend hands over is turned into the part file, progress
// events and the digest here, the same on every platform.
class Transfer final : public platform::HttpBodySink {
 public:
  Transfer(Context const& context, TransferRequest const& request, ControlCell const& control)
      : context_(context),
        req_(request),
        control_(control),
        pacer_(context.state.clock),
        written_(request.resume_offset),
        total_(request.declared_total) {}

  Result<Ending> run();

  bool head(platform::HttpHead const& head) override;
  bool piece(std::span<char const> bytes) override;
  bool keep_waiting() override { return !stop_requested(); }

 private:
  bool begin_body(platform::HttpHead const& head);
  [[nodiscard]] bool part_is_complete(platform::HttpHead const& head) const;
  Result<Ending> finish_complete_part();
  bool write_piece(std::span<char const> bytes);
  bool stop_requested();
  void emit_progress();
  Result<Ending> end_of_body();
  Result<Ending> verify_and_rename();
  Ending pause();
  Ending cancel();

  Context const& context_;
  TransferRequest const& req_;
  ControlCell const& control_;
  ProgressPacer pacer_;
  bool started_ = false;  // the final response's head has arrived
  std::optional<platform::File> file_;
  std::unique_ptr<TrailingHasher> hasher_;
  // Before the head: what the part file holds and what the client expects.
  std::uint64_t written_;
  std::uint64_t total_;
  // The most the body may bring the part file to; 0 for no limit known.
  std::uint64_t limit_ = 0;
  bool part_complete_ = false;
  std::optional<Ending> stopped_;
  std::optional<Error> failure_;
};

Result<Ending> Transfer::run() {
  // The host may have died between the last byte and the rename: a part
  // file that already holds everything only needs its check and rename.
  // Without a digest to check it, the server's 416 must confirm the length.
  if (req_.sha256 && req_.resume_offset > 0 && req_.resume_offset == req_.declared_total) {
    return finish_complete_part();
  }
  auto const failure = platform::http_get(req_.url, req_.resume_offset, *this, req_.limits);
  if (stopped_) return *stopped_ == Ending::Paused ? pause() : cancel();
  if (part_complete_) return finish_complete_part();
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

bool Transfer::part_is_complete(platform::HttpHead const& head) const {
  return head.status == RangeNotSatisfiable && req_.resume_offset > 0 && head.complete_length == req_.resume_offset;
}

bool Transfer::begin_body(platform::HttpHead const& head) {
  started_ = true;
  if (part_is_complete(head)) {
    part_complete_ = true;
    return false;
  }
  if (!success_status(head.status)) {
    failure_ = Error{"server returned HTTP " + std::to_string(head.status)};
    return false;
  }
  if (head.status == PartialContent && head.range_start.value_or(0) != req_.resume_offset) {
    // Appended, these bytes would land at the wrong place in the file.
    failure_ = Error{"server sent a range from byte " +
                     (head.range_start ? std::to_string(*head.range_start) : std::string("(not stated)")) +
                     " instead of " + std::to_string(req_.resume_offset)};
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
  // A body that goes on past its own length, or past the client's figure
  // when the server states none, would fill the disk.
  limit_ = head.content_length ? *head.content_length + written_ : req_.declared_total;
  if (req_.sha256) hasher_ = std::make_unique<TrailingHasher>(req_.paths.part_file, written_);
  emit_progress();
  pacer_.mark();
  return true;
}

bool Transfer::write_piece(std::span<char const> bytes) {
  // The piece in hand is dropped: a paused part file ends where it was asked to.
  if (stop_requested()) return false;
  bool const too_long = limit_ > 0 && bytes.size() > limit_ - written_;
  if (too_long) bytes = bytes.first(static_cast<std::size_t>(limit_ - written_));
  if (auto r = file_->write_all(bytes); !r) {
    failure_ = Error{"write error: " + r.error().message};
    return false;
  }
  written_ += bytes.size();
  if (too_long) {
    failure_ = Error{"stream error: the server sent more than the expected " + std::to_string(limit_) + " bytes"};
    return false;
  }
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
    context_.emit(ProgressEvent,
              json{{"model_id", req_.model_id}, {"bytes_written", written_}, {"total_bytes", total_}});
  } catch (...) {
    // A page that cannot be told is no reason to stop the download.
  }
}

Result<Ending> Transfer::finish_complete_part() {
  total_ = written_;
  if (req_.sha256) hasher_ = std::make_unique<TrailingHasher>(req_.paths.part_file, written_);
  return verify_and_rename();
}

Result<Ending> Transfer::end_of_body() {
  if (auto closed = file_->close(); !closed) return fail("flush error: " + closed.error().message);
  emit_progress();
  return verify_and_rename();
}

Result<Ending> Transfer::verify_and_rename() {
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

Result<Ending> run_transfer(Context const& context, TransferRequest const& request, ControlCell const& control) {
  return Transfer(context, request, control).run();
}

}  // namespace quorble::download
