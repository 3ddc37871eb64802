/*
 * Implements the download commands. Each command checks the page's file name, resolves the models
 * directory and derives the final and part paths. start() claims the model id and file name in the
 * shared DownloadState, runs the transfer on the calling thread and maps its ending to a reply.
 * pause() and cancel() only store a Control value in the running entry's cell, which the transfer
 * reads as body pieces arrive. remove() and status() work on the files alone.
 */
#include "download/downloader.h"

#include <limits>
#include <system_error>

#include "download/model_files.h"
#include "download/transfer.h"

namespace quorble::download {

namespace {

namespace fs = std::filesystem;

// A final file this much of the expected size counts as installed: servers
// and catalogues disagree slightly on sizes.
constexpr double InstalledFraction = 0.8;

std::string text_arg(json const& args, char const* key) { return args.at(key).get<std::string>(); }
std::uint64_t count_arg(json const& args, char const* key) { return args.at(key).get<std::uint64_t>(); }

json completed(fs::path const& path) { return json{{"kind", "completed"}, {"path", path_to_utf8(path)}}; }

json status_record(char const* status, std::uint64_t written, std::uint64_t total) {
  return json{{"status", status}, {"bytes_written", written}, {"total_bytes", total}};
}

// For example, a total of 1000 gives 800, so a 799-byte final file is not installed. A product at
// or above 2^64 saturates to the largest value instead of being cast. A total of 0 gives 0, so any
// regular final file counts.
std::uint64_t installed_threshold(std::uint64_t total_bytes) {
  double const threshold = static_cast<double>(total_bytes) * InstalledFraction;
  constexpr double Beyond = 18446744073709551616.0;  // 2^64
  return threshold >= Beyond ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(threshold);
}

// The registry entry of one transfer: claimed before any file of a running
// transfer could be disturbed, released however the transfer ends.
class RunningEntry {
 public:
  // Both checks and both insertions happen under one lock, so two concurrent starts for the same
  // id or the same file cannot both succeed. The cell is allocated before the lock is taken.
  static Result<std::unique_ptr<RunningEntry>> claim(DownloadState& state, std::string const& model_id,
                                                     std::string const& file_name) {
    auto control = std::make_shared<ControlCell>(static_cast<std::uint8_t>(Control::Run));
    std::lock_guard lock(state.mutex);
    if (state.running.contains(model_id)) return fail("download already running for " + model_id);
    if (state.files.contains(file_name)) return fail("download already running into " + file_name);
    state.running.emplace(model_id, control);
    state.files.insert(file_name);
    return std::unique_ptr<RunningEntry>(new RunningEntry(state, model_id, file_name, std::move(control)));
  }
  ~RunningEntry() {
    std::lock_guard lock(state_.mutex);
    // The id is erased only while it still maps to this claim's own cell, compared by pointer. The
    // file name is released unconditionally.
    if (auto it = state_.running.find(model_id_); it != state_.running.end() && it->second == control_) {
      state_.running.erase(it);
    }
    state_.files.erase(file_name_);
  }
  RunningEntry(RunningEntry const&) = delete;
  RunningEntry& operator=(RunningEntry const&) = delete;

  [[nodiscard]] ControlCell const& control() const { return *control_; }

 private:
  RunningEntry(DownloadState& state, std::string model_id, std::string file_name, std::shared_ptr<ControlCell> control)
      : state_(state), model_id_(std::move(model_id)), file_name_(std::move(file_name)), control_(std::move(control)) {}
  DownloadState& state_;
  std::string model_id_;
  std::string file_name_;
  std::shared_ptr<ControlCell> control_;
};

// Signals a running transfer; false when the model has none.
bool signal(DownloadState& state, std::string const& model_id, Control control) {
  std::lock_guard lock(state.mutex);
  auto const it = state.running.find(model_id);
  if (it == state.running.end()) return false;
  // The transfer sees the value the next time it reads its cell. A later signal overwrites an
  // earlier one.
  it->second->store(static_cast<std::uint8_t>(control));
  return true;
}

}  // namespace

Result<json> start(Context const& context, json const& args) {
  TransferRequest request;
  request.model_id = text_arg(args, "modelId");
  request.url = text_arg(args, "url");
  auto const file_name = text_arg(args, "fileName");
  request.declared_total = count_arg(args, "totalBytes");
  if (args.contains("sha256")) request.sha256 = text_arg(args, "sha256");
  bool const resume = args.contains("resume") && args.at("resume").get<bool>();

  if (auto valid = check_file_name(file_name); !valid) return valid.error();
  auto dir = models_dir(context.dirs);
  if (!dir) return dir.error();
  request.paths = model_paths(dir.value(), file_name);
  // An existing regular final file ends the start with a completed reply, without contacting the
  // server or claiming anything.
  if (is_regular_file_here(request.paths.final_file)) return completed(request.paths.final_file);

  // Claimed before the part file is looked at, so that a refused second start
  // cannot delete the file a running transfer is writing.
  auto entry = RunningEntry::claim(context.state, request.model_id, file_name);
  if (!entry) return entry.error();
  request.limits = context.state.limits;

  std::error_code ec;
  if (resume) {
    // A link in the part file's place is not followed here either; opening
    // it for appending then fails.
    auto const size = fs::file_size(request.paths.part_file, ec);
    // The offset is taken only when the size could be read and the path is a regular file.
    // Otherwise the request keeps its default offset.
    if (!ec && is_regular_file_here(request.paths.part_file)) request.resume_offset = size;
  } else {
    // A fresh start discards any earlier part file. An error, such as no file being there, is
    // ignored.
    fs::remove(request.paths.part_file, ec);
  }

  auto const ending = run_transfer(context, request, entry.value()->control());
  // The claim is released as soon as the transfer ends, however it ended, so a new start for this
  // model or file can succeed before this reply is even returned.
  entry.value().reset();
  if (!ending) {
    context.logger.warn(log::TargetDownload, "[download] " + request.model_id + " failed: " + ending.error().message);
    return ending.error();
  }
  switch (ending.value()) {
    case Ending::Completed: return completed(request.paths.final_file);
    case Ending::Paused: return json{{"kind", "paused"}};
    case Ending::Cancelled: return json{{"kind", "cancelled"}};
  }
  return fail("download ended in an unknown way");
}

Result<json> pause(Context const& context, json const& args) {
  (void)signal(context.state, text_arg(args, "modelId"), Control::Pause);
  return json(nullptr);
}

Result<json> cancel(Context const& context, json const& args) {
  auto const file_name = text_arg(args, "fileName");
  if (auto valid = check_file_name(file_name); !valid) return valid.error();
  // With a running transfer, that transfer removes its own part file when it sees Cancel. Without
  // one, the part file left by a paused download is deleted here.
  if (signal(context.state, text_arg(args, "modelId"), Control::Cancel)) return json(nullptr);
  auto dir = models_dir(context.dirs);
  if (!dir) return dir.error();
  std::error_code ec;
  fs::remove(model_paths(dir.value(), file_name).part_file, ec);
  return json(nullptr);
}

Result<json> remove(Context const& context, json const& args) {
  auto const file_name = text_arg(args, "fileName");
  if (auto valid = check_file_name(file_name); !valid) return valid.error();
  auto dir = models_dir(context.dirs);
  if (!dir) return dir.error();
  auto const paths = model_paths(dir.value(), file_name);
  std::error_code ec;
  fs::remove(paths.final_file, ec);
  fs::remove(paths.part_file, ec);
  return json(nullptr);
}

Result<json> status(Context const& context, json const& args) {
  auto const file_name = text_arg(args, "fileName");
  auto const total = count_arg(args, "totalBytes");
  if (auto valid = check_file_name(file_name); !valid) return valid.error();
  auto dir = models_dir(context.dirs);
  if (!dir) return dir.error();
  auto const paths = model_paths(dir.value(), file_name);
  std::error_code ec;
  if (is_regular_file_here(paths.final_file)) {
    auto const size = fs::file_size(paths.final_file, ec);
    // An installed file reports its own size as both written and total, so the page sees it as
    // complete even when it is somewhat smaller than the catalogue's figure.
    if (!ec && size >= installed_threshold(total)) return status_record("installed", size, size);
  }
  if (is_regular_file_here(paths.part_file)) {
    auto const size = fs::file_size(paths.part_file, ec);
    // A part file reports as paused even while a transfer is writing it. Its total stays the
    // client's figure.
    if (!ec) return status_record("paused", size, total);
  }
  return status_record("idle", 0, total);
}

}  // namespace quorble::download
