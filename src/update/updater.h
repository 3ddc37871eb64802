#pragma once
// The program's self-update, as the window shell offers it to the page:
//
//   "updater.check"                 check(), answered with update_record():
//                                   null, or {version, body, date}
//   "updater.download_and_install"  download_and_install() on the update the
//                                   last check found; each DownloadEvent goes
//                                   to the page as the host event
//                                   ProgressEvent with event_payload(); null
//                                   once installed
//   "process.restart"               relaunch(), then the shell exits
//
// check() and download_and_install() block on the network and the disk, so
// the shell runs them off the main thread. Failure texts are what the page
// shows. How a release is published is described in docs/updates.md.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/command_args.h"
#include "lib/result.h"
#include "platform/detached_start.h"
#include "platform/staged_file.h"
#include "update/manifest.h"

namespace quorble::update {

enum class EventKind { Started, Progress, Finished };

// Started once the package's response has begun, with the length the server
// stated (if it stated one); Progress for every piece written, with its
// length; Finished when the whole package is on disk, before it is verified
// and installed.
struct DownloadEvent {
  EventKind kind = EventKind::Started;
  std::optional<std::uint64_t> content_length;
  std::uint64_t chunk_length = 0;
};

using EventSink = std::function<void(DownloadEvent const&)>;

// No package is larger than this, whatever the manifest says.
inline constexpr std::uint64_t MaxPackageBytes = 512ull * 1024 * 1024;
// The legacy signature form covers the file itself, which is then read into
// memory whole to be checked: accepted for small packages only.
inline constexpr std::uint64_t MaxLegacySignedBytes = 8ull * 1024 * 1024;

struct Settings {
  // The name the signature's trusted comment must give, with the version
  // and the platform: "quorble-desktop 1.4.0 linux-x86_64".
  std::string program = "quorble-desktop";
  std::string manifest_url;
  std::string public_key;  // Base64 of a minisign public key file
  std::string current_version;
  std::string platform = std::string(current_platform());
  // The file an update replaces and a relaunch starts.
  std::filesystem::path executable;
  // What a relaunch passes, argv[0] included.
  std::vector<std::string> arguments;
  platform::StartProcess start_process = platform::start_detached;
  platform::ReplaceFile replace_file = platform::rename_over;
};

// The compiled-in update host, path, key and version, and the running
// executable with the arguments it was started with.
Settings program_settings();

class Updater {
 public:
  explicit Updater(Settings settings);
  Updater(Updater const&) = delete;
  Updater& operator=(Updater const&) = delete;

  // Reads the manifest; nothing when its version is not newer than the
  // running one, or than one already installed and waiting for a relaunch.
  // An update found is remembered for download_and_install(on_event). A
  // package already refused fails the check with the reason it was refused.
  Result<std::optional<Update>> check();

  // Downloads the package into a file beside the executable, verifies it
  // against the public key and puts it in place of the executable. The
  // signed trusted comment must name this program, the update's version and
  // this platform, and that version must be newer than the running one
  // (the manifest itself is not signed). On any failure the old executable
  // stays as it was and the download is removed, before this returns.
  // A package that arrived whole and did not match its signature is not
  // fetched again: later attempts at the same address and signature fail at
  // once with the same reason (a scheduled check must not download a bad
  // package again and again). One that may have been cut off is tried again.
  // One installation at a time; a second call meanwhile is refused.
  Result<Unit> download_and_install(Update const& update, EventSink const& on_event);
  // The same for the update the last check() found.
  Result<Unit> download_and_install(EventSink const& on_event);

  // Starts the executable (the new one after an installation) with the
  // program's arguments. The caller then exits.
  Result<Unit> relaunch() const;

  [[nodiscard]] Settings const& settings() const { return settings_; }

 private:
  Result<Unit> install(Update const& update, EventSink const& on_event);

  [[nodiscard]] std::optional<std::string> refusal_of(Update const& update);

  Settings const settings_;
  // Guards the fields below; never held across the network or the disk.
  std::mutex mutex_;
  std::optional<Update> found_;
  std::optional<std::string> installed_version_;
  // Why each refused package was refused, by its address and signature.
  std::map<std::pair<std::string, std::string>, std::string> refused_;
  std::atomic<bool> installing_{false};
};

// The host event that carries download progress to the page.
inline constexpr std::string_view ProgressEvent = "updater-progress";

// What "updater.check" answers: null, or {version, body, date}.
json update_record(std::optional<Update> const& update);
// {kind: "Started", contentLength?} | {kind: "Progress", chunkLength} | {kind: "Finished"}
json event_payload(DownloadEvent const& event);

}  // namespace quorble::update
