// SPDX-License-Identifier: MIT
#pragma once
// Colour values as the form stores them, and the few the program names: every
// floor that draws or describes a square (the replay, the window, the SVG
// picture) speaks of colours in this one form.

#include <cstdint>

namespace pdc {

// red + 256 * green + 65536 * blue. A value with the high bit set names a
// system colour.
using Colour = std::uint32_t;
inline constexpr Colour kRed = 0x0000FFu;
inline constexpr Colour kWhite = 0xFFFFFFu;
inline constexpr Colour kButtonFace = 0x8000000Fu;

constexpr Colour rgb(int red, int green, int blue) {
    return static_cast<Colour>(red) + 256u * static_cast<Colour>(green) +
           65536u * static_cast<Colour>(blue);
}

}  // namespace pdc
