#pragma once
// The update manifest the update host serves (its form is documented in
// docs/updates.md):
//   {"version": "1.4.0", "notes": "...", "pub_date": "2025-03-01T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "...", "signature": "...", "size": 123}, ...}}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quorble::update {

// What the manifest offers to one platform.
struct Update {
  std::string version;    // as the manifest spells it
  std::string notes;      // release notes; empty when the manifest has none
  std::string pub_date;   // RFC 3339 text as given; empty when absent
  std::string url;        // of the package for this platform
  std::string signature;  // Base64 of the package's .minisig file
  // The package's length in bytes, when the manifest states it; a package
  // that grows past it is refused.
  std::optional<std::uint64_t> size;
};

// The manifest key of the platform this program was built for, such as
// "linux-x86_64".
std::string_view current_platform();

// Reads the manifest and picks the entry of `platform`. Entries of other
// platforms are not examined, so a manifest may grow platforms (and fields)
// that this version does not know.
Result<Update> read_manifest(std::string_view text, std::string_view platform);

}  // namespace quorble::update
