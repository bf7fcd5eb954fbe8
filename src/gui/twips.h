// SPDX-License-Identifier: MIT
#pragma once
// The form designs give positions and sizes in twips; the window is laid out
// at 15 twips to a device-independent pixel (96 pixels to the inch).

#include <QRect>

namespace pdc {

constexpr int px(int twips) {
    return twips / 15;
}

constexpr QRect twips_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace pdc
