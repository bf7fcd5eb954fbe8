// SPDX-License-Identifier: MIT
#pragma once
// Screen-reader descriptions of the program's own widgets, where Qt's do not
// do: a square of the board is a widget of ours and would otherwise be an
// unnamed "filler". Each square reads as a label named by its coordinate as
// the companion command writes it ("c2"), followed by its step number when
// it shows one ("c2 : 17"). The main window says when it is busy, and the
// buttons and check boxes of the main window and its option dialogs drop a
// screen reader's press or toggle while the window works, as the window
// drops a click (StayAlive); otherwise they read and act as Qt's own.

#include <QString>

namespace pdc {

// Makes Qt's accessibility use the descriptions above; once per program.
void install_accessibility();

// The accessible name of square n (0..63) showing caption.
QString square_accessible_name(int n, const QString& caption);

}  // namespace pdc
