#pragma once
// HTTP GET for the update facility, on the platform's HTTP client: the
// manifest into memory, the package piece by piece to a caller that writes
// it away.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "lib/result.h"

namespace quorble::update {

// The manifest is a few kilobytes; anything this large is not one.
inline constexpr std::size_t MaxManifestBytes = 1024 * 1024;

struct BodyHandlers {
  // Once the final response is known to be a success, before any piece;
  // the length is what the server stated, if it did.
  std::function<Result<Unit>(std::optional<std::uint64_t> content_length)> on_start;
  // Each piece of the body as it arrives; an error ends the transfer.
  std::function<Result<Unit>(std::span<char const> piece)> on_piece;
};

// Follows redirects from https to https only (and between loopback
// addresses, where the tests' update host answers). Errors: "server returned
// HTTP <status>", a refused redirect, the transfer's own failure text, or
// what a handler answered.
Result<Unit> http_get(std::string const& url, BodyHandlers const& handlers);

Result<std::string> http_get_text(std::string const& url, std::size_t max_bytes = MaxManifestBytes);

}  // namespace quorble::update
