// SPDX-License-Identifier: MIT
#pragma once
// The two tour-file commands of the "&Fichier" menu, written against the
// form operations so that the window and the headless form share them, and
// the file-level reading and writing they are made of (also used by the
// companion command).

#include <string>

#include "form/result.h"
#include "tourfile/file_io.h"
#include "tourfile/tour_error.h"
#include "tourfile/tour_file.h"

namespace pdc {

class FormLogic;
class Module1;

// "Enregistrer sous": asks for a file name and writes the board and the
// statistics of the last run with live display. A failure is told through
// FormOps::reportFileError; a success says nothing.
void f_save_as_click(FormLogic& logic);
// Shows the open dialog, reads the chosen tour file and replays it on a
// temporary board; the live board and run_stats are not touched. A file that
// cannot be read or is not a tour file is reported and nothing is replayed.
void load_tour(FormLogic& logic);
// "Ouvrir": Reset, then load_tour.
void f_open_click(FormLogic& logic);
// "Ouvrir" with the file named instead of chosen in the dialog (a file given
// to the program when it starts): Reset, then read and replay name as
// load_tour does with the name chosen, failures reported the same way.
void f_open_named(FormLogic& logic, const std::string& name);

// Writes the tour file of m's board and run_stats to name, exactly as
// "Enregistrer sous" does (write: see replace_file); the window words a
// failure with file_error_box_text (ui/file_messages.h).
Result<void, FileError> save_tour_file(const Module1& m, const std::string& name,
                                       WriteCall write = &::write);

// Reads the named tour file, as "Ouvrir" does.
Result<TourRecord, FileError> read_tour_file(const std::string& name);

// Replays a record on a temporary board of 64 new squares (all fields 0, only
// index filled in) with the statistics and the objective read as a number.
void replay_record(FormLogic& logic, const TourRecord& r);

}  // namespace pdc
