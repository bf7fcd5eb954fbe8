// SPDX-License-Identifier: MIT
#pragma once
// The window's words for a tour file that could not be read or written: the
// French sentence of its message box, made from the error's values. Kept in
// the ui floor so that the headless tests see exactly what the window shows.

#include <string>

#include "tourfile/tour_error.h"

namespace pdc {

// "Impossible d'ouvrir le fichier « … » : <reason>." for a read,
// "Impossible d'enregistrer le fichier « … » : <reason>." for a write.
std::string file_error_message(const FileError& e);

// The reason alone, in French: what the system said, or what is wrong in the
// bytes ("le fichier est tronqué : …").
std::string file_error_reason(const FileError& e);
std::string format_reason(const FormatError& e);
std::string system_reason(int error);

}  // namespace pdc
