// SPDX-License-Identifier: MIT
#include "ui/file_messages.h"

#include "wording/wording.h"

namespace pdc {

// Wraps the shared reason, asked for in French, in an opening chosen by the action; the final full
// stop is added here, so the reason must bring none.
std::string file_error_box_text(const FileError& e) {
    const char* what = e.action == FileAction::Read ? "Impossible d'ouvrir le fichier « "
                                                    : "Impossible d'enregistrer le fichier « ";
    return what + e.path + " » : " + wording::file_error_reason(e, wording::french()) + ".";
}

}  // namespace pdc
