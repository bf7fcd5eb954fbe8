// SPDX-License-Identifier: MIT
#pragma once
// Colours and fonts of the forms: colour values as the engine writes them
// (0xBBGGRR, or a system colour when the high bit is set) turned into Qt
// colours, and the design's font names mapped onto fonts found on a Linux
// desktop.

#include <QColor>
#include <QFont>

#include "ui/form_ops.h"

namespace pdc {

// System colour 15, the face of buttons and of the board's squares: a mid
// grey on which the white step numbers stay readable.
inline constexpr QRgb kFaceGrey = 0xFF8C8C8Cu;
// System colour 10, the border of the active window: the background of the
// display options dialog.
inline constexpr QRgb kActiveBorderGrey = 0xFFD4D0C8u;

QRgb resolve_colour(Colour c);

// The three faces of the designs.
enum class Face {
    SansSerif,  // "MS Sans Serif"
    Narrow,     // "Arial Narrow"
    LineDraw,   // "MS LineDraw"
};

// A font of the given design size in points, set in pixels (96 to the inch)
// so that texts keep their size against the pixel layout on every screen.
QFont form_font(Face face, double points, bool bold);

// The font of the option dialogs, whose designs name none: 8 points, in the
// narrow face so that the longer captions wrap within their boxes.
QFont dialog_font();

}  // namespace pdc
