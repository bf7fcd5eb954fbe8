// SPDX-License-Identifier: MIT
#include "gui/look.h"

#include <QStringList>
#include <cmath>

namespace pdc {

// Translates the design's colours and fonts into Qt's. A colour with the high bit set is looked up
// by its low byte, and an index without a case falls back to the face grey; other values only have
// their bytes reordered. Fonts list families in order of preference, with a style hint for when
// none is installed.
QRgb resolve_colour(Colour c) {
    if (c & 0x80000000u) {
        switch (c & 0xFFu) {
            case 5:
                return 0xFFFFFFFFu;  // window
            case 8:
                return 0xFF000000u;  // window text
            case 10:
                return kActiveBorderGrey;
            case 16:
                return 0xFF808080u;  // button shadow
            case 18:
                return 0xFF000000u;  // button text
            default:
                return kFaceGrey;
        }
    }
    // The low byte is red, so 0x0000FF comes out as opaque red, 0xFFFF0000.
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                static_cast<int>((c >> 16) & 0xFFu));
}

QFont form_font(Face face, double points, bool bold) {
    QFont font;
    switch (face) {
        case Face::SansSerif:
            font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                              QStringLiteral("DejaVu Sans")});
            font.setStyleHint(QFont::SansSerif);
            break;
        case Face::Narrow:
            font.setFamilies({QStringLiteral("Liberation Sans Narrow"),
                              QStringLiteral("Arial Narrow"),
                              QStringLiteral("DejaVu Sans Condensed")});
            font.setStyleHint(QFont::SansSerif);
            break;
        case Face::LineDraw:
            font.setFamilies(
                {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
            font.setStyleHint(QFont::Monospace);
            break;
    }
    // 12 points give 16 pixels and 8.25 give 11; a bare cast would cut a product that falls just
    // under a whole number.
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

QFont dialog_font() {
    return form_font(Face::Narrow, 8.25, false);
}

}  // namespace pdc
