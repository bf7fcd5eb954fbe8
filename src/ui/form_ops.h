// SPDX-License-Identifier: MIT
#pragma once
// FormOps: the one narrow door between the window's logic and a window.
//
// The window's logic (FormLogic, the replay, the two file commands) never
// draws anything itself; it asks for the handful of run-time operations a
// form offers: captions, colours and refreshes of a square label, the text of
// a text box, the position of a list, the value of a check box, the time of
// day, a pause and the loading of the two option dialogs. The Qt window
// implements it, and so does the headless form used by the tests and the
// companion command. The board and the search below know nothing of it.

#include <cstdint>
#include <string>
#include <string_view>

#include "form/colour.h"

namespace pdc {

// The text boxes of the main window, by what they show.
enum class TextBox {
    MaxIndex,  // "indice max"
    Target,    // "Objectif"
    Forward,   // "avance"
    Back,      // "recule"
    Time,      // "temps"
};
// The two lists of the start-square frame.
enum class ListBox { StartRow, StartColumn };
// The check boxes the logic reads: the live display of the main window and
// the two search options.
enum class CheckBox {
    LiveDisplay,     // "affichage TR"
    EarlyDetection,  // "Détection précoce des blocages"
    Ordering,        // "favoriser les cases excentrées"
};

// The names the window's design gives these controls (Text1, init_ligne,
// Check1, intelligent...), for the window's widgets and the journal of the
// headless form.
const char* control_name(TextBox box);
const char* control_name(ListBox list);
const char* control_name(CheckBox box);

class FormOps {
public:
    FormOps() = default;
    FormOps(const FormOps&) = delete;
    FormOps& operator=(const FormOps&) = delete;
    virtual ~FormOps() = default;

    // Square label n (0..63) of the board.
    virtual void setCaption(int n, std::string_view caption) = 0;
    virtual void setForeColor(int n, Colour c) = 0;
    virtual void setBackColor(int n, Colour c) = 0;
    virtual void refreshSquare(int n) = 0;
    // False for a form that shows nothing while a run goes on: the search then
    // skips the step-by-step captions of the live display, whose end state it
    // writes in full at the end of the run anyway.
    virtual bool drawsSquaresLive() const { return true; }

    virtual std::string text(TextBox box) const = 0;
    virtual void setText(TextBox box, std::string_view value) = 0;
    virtual void refreshText(TextBox box) = 0;
    // A run ended short of its target because whoever watched it asked for
    // a stop at a time refresh (Escape in the window, Ctrl-C in the
    // command); told as the search returns, before the end of the run shows.
    virtual void runStopped() {}
    // The forward attempts and steps back of a run as it goes, just before
    // each time refresh (every 8000 attempts). A form that shows a long run
    // working writes them into "avance" and "recule" as often as it paints;
    // the form as designed shows both only once the run has ended.
    virtual void showRunningCounts(std::uint64_t avance, std::uint64_t recule) {
        (void)avance;
        (void)recule;
    }

    // 0-based position, -1 when nothing is selected.
    virtual int listIndex(ListBox list) const = 0;
    virtual void setListIndex(ListBox list, int position) = 0;

    // 1 ticked, 0 not.
    virtual int checkValue(CheckBox box) = 0;
    virtual void setCheckValue(CheckBox box, int value) = 0;

    // Loads the display options dialog, then the search options dialog, hidden;
    // the first load of the display dialog sets the gradient flag and the delay.
    virtual void loadOptionDialogs() = 0;

    // The file dialog of the main window: the full name chosen, or an empty
    // text when the user cancelled. Save shows the save dialog, else the open one.
    virtual std::string chooseTourFile(bool save) = 0;
    // Tells the user that a tour file could not be read or written; the
    // message is the window's, in French.
    virtual void reportFileError(std::string_view message) = 0;

    // Current time of day as a fraction of a day (0 at midnight).
    virtual double timeOfDay() = 0;
    // Suspends the caller for ms milliseconds (never called with ms < 0).
    virtual void sleepMs(int ms) = 0;
};

}  // namespace pdc
