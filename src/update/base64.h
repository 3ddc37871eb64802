#pragma once
// Base64 (standard alphabet, padded) as minisign keys and signatures and the
// update settings carry it. Decoding is strict: a key or signature that does
// not decode exactly is refused rather than guessed at.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace quorble::update {

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace quorble::update
