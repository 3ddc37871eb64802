/*
 * Runs the self-update. check() fetches the manifest and keeps this platform's entry in found_
 * when its version is newer than the running or the installed one. download_and_install() hands
 * that update, or a given one, to install(). install() stops at a remembered refusal, ties the
 * signature to the key, matches the signed comment, rechecks the version, caps the size, streams
 * the package to a staged file, verifies it and replaces the executable. mutex_ guards found_,
 * installed_version_ and refused_ only briefly, and installing_ admits one installation at a time.
 */
#include "update/updater.h"

#include <algorithm>

#include "app_config.h"
#include "lib/log.h"
#include "platform/program.h"
#include "update/base64.h"
#include "update/http_fetch.h"
#include "update/minisign.h"
#include "update/version.h"

namespace quorble::update {

namespace {

// Each stage's failures start with one of these, so the text the page shows names the stage.
constexpr std::string_view CheckFailed = "update check failed: ";
constexpr std::string_view DownloadFailed = "update download failed: ";
constexpr std::string_view InstallFailed = "update install failed: ";
constexpr std::string_view VerificationFailed = "signature verification failed: ";
constexpr std::string_view Refused = "update refused: ";

Error prefixed(std::string_view prefix, Error const& error) { return fail(std::string(prefix) + error.message); }

// A page that cannot be told about progress is no reason to stop installing.
void tell(EventSink const& on_event, DownloadEvent const& event) {
  // An empty sink means no one listens; only exceptions derived from std::exception are caught,
  // and they are logged.
  if (!on_event) return;
  try {
    on_event(event);
  } catch (std::exception const& e) {
    log::global().warn(log::TargetLib, std::string("[update] progress event lost: ") + e.what());
  }
}

// Everything that can be checked before downloading is: a signature that is
// malformed or made with another key fails without fetching the package.
Result<std::pair<PublicKey, Signature>> signature_for(Settings const& settings, Update const& update) {
  auto key = decode_public_key_setting(settings.public_key);
  if (!key) return prefixed(VerificationFailed, key.error());
  // The manifest's signature field is Base64 of a whole .minisig file, so it is decoded here and
  // its lines are decoded again by read_signature.
  auto text = decode_base64(update.signature);
  if (!text) return fail(std::string(VerificationFailed) + "malformed signature: " + text.error().message);
  auto const& bytes = text.value();
  auto sig = read_signature(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
  if (!sig) return fail(std::string(VerificationFailed) + "malformed signature: " + sig.error().message);
  // Checking the key id here fails a package signed with another key before any download.
  if (auto same = check_key_id(key.value(), sig.value()); !same) return prefixed(VerificationFailed, same.error());
  return std::pair{key.value(), sig.value()};
}

// The signed trusted comment vouches for what the unsigned manifest says:
// which program, which version, which platform. Checked before downloading.
Result<Unit> check_vouched_for(Settings const& settings, Update const& update, PublicKey const& key,
                               Signature const& sig) {
  if (auto signed_comment = verify_trusted_comment(key, sig); !signed_comment) {
    return prefixed(VerificationFailed, signed_comment.error());
  }
  // Example: program quorble-desktop, manifest version 1.4.0 and platform linux-x86_64 require
  // exactly "quorble-desktop 1.4.0 linux-x86_64"; the comparison is on text, so a comment saying
  // 1.4 for a manifest's 1.4.0 is refused.
  std::string const expected = settings.program + " " + update.version + " " + settings.platform;
  if (sig.trusted_comment != expected) {
    return fail(std::string(Refused) + "the package is signed as \"" + sig.trusted_comment + "\", not as \"" +
                expected + "\"");
  }
  return Unit{};
}

// How long the package may grow: what the manifest states, within the
// ceiling, and within the legacy form's limit for such signatures.
Result<std::uint64_t> package_limit(Update const& update, Signature const& sig) {
  // Examples: no stated size gives 512 MiB and a stated 100 MB gives 100 MB; a legacy signature
  // with no size gives 8 MiB, and one with a stated 10 MiB is refused below.
  std::uint64_t limit = std::min(update.size.value_or(MaxPackageBytes), MaxPackageBytes);
  if (update.size && *update.size > MaxPackageBytes) {
    return fail(std::string(Refused) + "the package is larger than " + std::to_string(MaxPackageBytes) + " bytes");
  }
  if (!sig.prehashed) {
    if (update.size && *update.size > MaxLegacySignedBytes) {
      return fail(std::string(Refused) + "a package over " + std::to_string(MaxLegacySignedBytes) +
                  " bytes must not be signed in the legacy form");
    }
    limit = std::min(limit, MaxLegacySignedBytes);
  }
  return limit;
}

}  // namespace

Settings program_settings() {
  Settings settings;
  settings.program = std::string(config::PackageName);
  settings.manifest_url = std::string(config::UpdateHost) + std::string(config::UpdatePath);
  settings.public_key = std::string(config::UpdatePublicKey);
  settings.current_version = std::string(config::Version);
  // An unknown executable is reported when an installation is attempted,
  // not at start-up, where it would cost the user the whole program.
  if (auto exe = platform::running_executable()) settings.executable = std::move(exe).value();
  settings.arguments = platform::command_line();
  return settings;
}

Updater::Updater(Settings settings) : settings_(std::move(settings)) {}

Result<std::optional<Update>> Updater::check() {
  // The manifest is read whole into memory, capped at MaxManifestBytes.
  auto text = http_get_text(settings_.manifest_url);
  if (!text) return prefixed(CheckFailed, text.error());
  auto update = read_manifest(text.value(), settings_.platform);
  if (!update) return prefixed(CheckFailed, update.error());

  std::lock_guard lock(mutex_);
  // Example: running 1.3.0 with 1.4.0 installed and awaiting a relaunch, a manifest offering 1.4.0
  // is not newer, so nothing is found.
  std::string const& baseline = installed_version_ ? *installed_version_ : settings_.current_version;
  auto newer = is_newer(update.value().version, baseline);
  if (!newer) return prefixed(CheckFailed, newer.error());
  if (!newer.value()) {
    // Clearing found_ keeps download_and_install(on_event) from installing what an earlier check
    // found.
    found_.reset();
    return std::optional<Update>();
  }
  // Keyed by url and signature, so a package republished with a new signature or address is
  // checked afresh.
  if (auto const refused = refused_.find({update.value().url, update.value().signature}); refused != refused_.end()) {
    found_.reset();
    return fail(std::string(CheckFailed) + "the package of version " + update.value().version +
                " was refused: " + refused->second);
  }
  found_ = update.value();
  return std::optional<Update>(std::move(update).value());
}

Result<Unit> Updater::download_and_install(EventSink const& on_event) {
  std::optional<Update> update;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the lock is not held while install() downloads.
    update = found_;
  }
  if (!update) return fail("no update to install: check for updates first");
  return download_and_install(*update, on_event);
}

Result<Unit> Updater::download_and_install(Update const& update, EventSink const& on_event) {
  // exchange returns the previous value: a second caller sees true and fails without touching the
  // flag, and Release clears the flag on every way out of this scope.
  if (installing_.exchange(true)) return fail("an update is already being installed");
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = false; }
  } const release{installing_};
  auto installed = install(update, on_event);
  if (installed) {
    std::lock_guard lock(mutex_);
    // Recorded only on success; later checks and installs compare against it instead of the
    // running version.
    installed_version_ = update.version;
    found_.reset();
  }
  return installed;
}

std::optional<std::string> Updater::refusal_of(Update const& update) {
  std::lock_guard lock(mutex_);
  auto const found = refused_.find({update.url, update.signature});
  if (found == refused_.end()) return std::nullopt;
  return found->second;
}

Result<Unit> Updater::install(Update const& update, EventSink const& on_event) {
  // The stored reason already carries its prefix and is returned unchanged.
  if (auto refused = refusal_of(update)) return fail(*refused);
  auto signature = signature_for(settings_, update);
  if (!signature) return signature.error();
  auto const& [key, sig] = signature.value();
  if (auto vouched = check_vouched_for(settings_, update, key, sig); !vouched) return vouched.error();
  {
    std::lock_guard lock(mutex_);
    // Repeated here because an Update passed in directly need not come from check(), and an
    // installation since then may have raised the baseline.
    std::string const& baseline = installed_version_ ? *installed_version_ : settings_.current_version;
    auto newer = is_newer(update.version, baseline);
    if (!newer) return prefixed(Refused, newer.error());
    if (!newer.value()) {
      return fail(std::string(Refused) + "version " + update.version + " is not newer than " + baseline);
    }
  }
  auto limit = package_limit(update, sig);
  if (!limit) return limit.error();
  std::uint64_t const max_bytes = limit.value();
  std::uint64_t received = 0;
  auto too_large = [&] {
    return fail(std::string(DownloadFailed) + "the package is larger than " + std::to_string(max_bytes) + " bytes");
  };

  // Empty when program_settings() could not find the running executable.
  if (settings_.executable.empty()) return fail(std::string(InstallFailed) + "the running executable is unknown");
  auto staged = platform::StagedFile::create_beside(settings_.executable);
  if (!staged) return prefixed(InstallFailed, staged.error());
  platform::StagedFile& file = staged.value();

  std::optional<std::uint64_t> stated_length;
  BodyHandlers handlers;
  // A stated length over the limit fails before any byte is written; the length is kept for the
  // refusal decision after verification.
  handlers.on_start = [&](std::optional<std::uint64_t> length) -> Result<Unit> {
    stated_length = length;
    if (length && *length > max_bytes) return too_large();
    tell(on_event, {EventKind::Started, length, 0});
    return Unit{};
  };
  handlers.on_piece = [&](std::span<char const> piece) -> Result<Unit> {
    // received never exceeds max_bytes, so the subtraction cannot wrap: with a limit of 100 and 90
    // received, a 20-byte piece is refused because 20 > 10.
    if (piece.size() > max_bytes - received) return too_large();
    received += piece.size();
    if (auto written = file.write_all(piece); !written) return written.error();
    tell(on_event, {EventKind::Progress, std::nullopt, piece.size()});
    return Unit{};
  };
  if (auto got = http_get(update.url, handlers); !got) {
    // Texts from too_large() already start with DownloadFailed and are not prefixed twice.
    return got.error().message.starts_with(DownloadFailed) ? got.error() : prefixed(DownloadFailed, got.error());
  }
  // Sent once the body has arrived, before the file is finished, verified or installed.
  tell(on_event, {EventKind::Finished, std::nullopt, 0});

  // Writing is finished before verification so that verify_file reads the whole package.
  if (auto finished = file.finish_writing(); !finished) return prefixed(InstallFailed, finished.error());
  if (auto verified = verify_file(key, sig, file.path()); !verified) {
    auto refused = prefixed(VerificationFailed, verified.error());
    // Without a stated length a cut connection looks like a whole package.
    if (stated_length && *stated_length == received) {
      std::lock_guard lock(mutex_);
      refused_.insert_or_assign({update.url, update.signature}, refused.message);
    }
    return refused;
  }
  // The replacement uses settings_.replace_file, which is rename_over unless the Settings changed
  // it.
  if (auto put = file.install(settings_.replace_file); !put) return prefixed(InstallFailed, put.error());
  log::global().info(log::TargetLib, "[update] installed version " + update.version + " at " +
                                         settings_.executable.string());
  return Unit{};
}

Result<Unit> Updater::relaunch() const {
  if (settings_.executable.empty()) return fail("relaunch failed: the running executable is unknown");
  if (auto started = settings_.start_process(settings_.executable, settings_.arguments); !started) {
    return fail("relaunch failed: " + started.error().message);
  }
  return Unit{};
}

json update_record(std::optional<Update> const& update) {
  // The field names follow the page's record: notes become body and pub_date becomes date.
  if (!update) return json(nullptr);
  return json{{"version", update->version}, {"body", update->notes}, {"date", update->pub_date}};
}

json event_payload(DownloadEvent const& event) {
  switch (event.kind) {
    case EventKind::Started: {
      json payload{{"kind", "Started"}};
      // contentLength is left out when the server stated no length.
      if (event.content_length) payload["contentLength"] = *event.content_length;
      return payload;
    }
    case EventKind::Progress:
      return json{{"kind", "Progress"}, {"chunkLength", event.chunk_length}};
    case EventKind::Finished:
      return json{{"kind", "Finished"}};
  }
  // Reached only for a kind value outside the three enumerators.
  return json{{"kind", "Finished"}};
}

}  // namespace quorble::update
