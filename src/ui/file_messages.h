// SPDX-License-Identifier: MIT
#pragma once
// The window's words for a tour file that could not be read or written: the
// French sentence of its message box, around the reason the command gives
// too (wording/wording.h). Kept in the ui floor so that the headless tests
// see exactly what the window shows.

#include <string>

#include "tourfile/tour_error.h"

namespace pdc {

// "Impossible d'ouvrir le fichier « … » : <reason>." for a read,
// "Impossible d'enregistrer le fichier « … » : <reason>." for a write.
std::string file_error_box_text(const FileError& e);

}  // namespace pdc
