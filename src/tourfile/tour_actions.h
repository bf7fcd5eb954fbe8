#pragma once
// The two tour-file commands of the "&Fichier" menu, written against the
// form operations so that the window and the headless form share them.

namespace pdc {

class Module1;

// "Enregistrer sous": asks for a file name and writes the board and the
// statistics of the last run with live display.
void f_save_as_click(Module1& m);
// Shows the open dialog, reads the chosen tour file and replays it.
void load_tour(Module1& m);
// "Ouvrir": Reset, then load_tour.
void f_open_click(Module1& m);

}  // namespace pdc
