#pragma once
// Digest texts as the downloader reports and compares them.

#include <string>
#include <string_view>

#include "platform/sha256.h"

namespace quorble::download {

// Lowercase hex, 64 characters.
std::string hex(platform::Sha256Digest const& digest);

// The client's digest may carry surrounding white space and any letter case;
// an empty one never matches.
bool digest_matches(std::string_view expected, std::string_view computed_hex);

}  // namespace quorble::download
