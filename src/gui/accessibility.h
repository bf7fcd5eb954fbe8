// SPDX-License-Identifier: MIT
#pragma once
// Screen-reader descriptions of the program's own widgets: Qt describes its
// stock controls itself, but a square of the board is a widget of ours and
// would otherwise be an unnamed "filler". Each square reads as a label named
// by its coordinate as the companion command writes it ("c2"), followed by
// its step number when it shows one ("c2 : 17").

#include <QString>

namespace pdc {

// Makes Qt's accessibility use the descriptions above; once per program.
void install_accessibility();

// The accessible name of square n (0..63) showing caption.
QString square_accessible_name(int n, const QString& caption);

}  // namespace pdc
