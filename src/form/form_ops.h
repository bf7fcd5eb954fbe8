// SPDX-License-Identifier: MIT
#pragma once
// FormOps: the one narrow door between the engine and a window.
//
// The board, search and replay code never draw anything themselves; they ask
// for the handful of run-time operations a form offers: captions, colours and
// refreshes of a square label, the text of a text box, the position of a list,
// the value of a check box, the time of day, a pause and the loading of the two
// option dialogs. The Qt window implements it, and so does the headless form
// used by the tests and the companion command.

#include <cstdint>
#include <string>
#include <string_view>

namespace pdc {

class Module1;

// Colour value as the form stores it: red + 256 * green + 65536 * blue.
// A value with the high bit set names a system colour.
using Colour = std::uint32_t;
inline constexpr Colour kRed = 0x0000FFu;
inline constexpr Colour kWhite = 0xFFFFFFu;
inline constexpr Colour kButtonFace = 0x8000000Fu;

// The text boxes of the main window.
enum class TextBox { Text1, Text2, Text3, Text4, Temps };
// The two lists of the start-square frame.
enum class ListBox { InitLigne, InitColonne };
// Check boxes the engine reads: the real-time box of the main window and the
// boxes of the search options dialog.
enum class CheckBox { Check1, Intelligent, Excentre };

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
    // Tells the user, in French, that a tour file could not be read or written.
    virtual void reportFileError(std::string_view message) = 0;

    // Current time of day as a fraction of a day (0 at midnight).
    virtual double timeOfDay() = 0;
    // Suspends the caller for ms milliseconds (never called with ms < 0).
    virtual void sleepMs(int ms) = 0;
};

}  // namespace pdc
