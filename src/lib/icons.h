#pragma once
// The application icons, compiled in from icons/.
#include <span>

namespace quorble::icons {
std::span<const unsigned char> icon_32();
std::span<const unsigned char> icon_128();
std::span<const unsigned char> icon_128_2x();
std::span<const unsigned char> icon_ico();
}  // namespace quorble::icons
