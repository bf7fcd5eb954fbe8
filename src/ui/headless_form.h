// SPDX-License-Identifier: MIT
#pragma once
// HeadlessForm: a form without a screen. It keeps every caption, colour, text,
// list position and check-box value as plain data, counts the refreshes and
// pauses, and owns the window logic that runs on it. The tests and the companion
// command use it in place of the Qt window.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/form_logic.h"
#include "ui/form_ops.h"
#include "ui/options.h"

namespace pdc {

class HeadlessForm final : public FormOps {
public:
    HeadlessForm();

    // What a square label holds.
    struct Square {
        std::string caption;
        Colour fore = kWhite;
        Colour back = kButtonFace;
        int refreshes = 0;
    };

    void setCaption(int n, std::string_view caption) override;
    void setForeColor(int n, Colour c) override;
    void setBackColor(int n, Colour c) override;
    void refreshSquare(int n) override;
    bool drawsSquaresLive() const override { return live_squares || journal != nullptr; }
    std::string text(TextBox box) const override;
    void setText(TextBox box, std::string_view value) override;
    void refreshText(TextBox box) override;
    int listIndex(ListBox list) const override;
    void setListIndex(ListBox list, int position) override;
    int checkValue(CheckBox box) override;
    void setCheckValue(CheckBox box, int value) override;
    void loadOptionDialogs() override;
    std::string chooseTourFile(bool save) override;
    void reportFileError(std::string_view message) override;
    double timeOfDay() override;
    void sleepMs(int ms) override;

    const Square& square(int n) const { return squares_.at(static_cast<std::size_t>(n)); }
    int textRefreshes(TextBox box) const { return text_refreshes_[static_cast<std::size_t>(box)]; }
    const std::vector<int>& pauses() const { return pauses_; }
    // The display dialog's controls, read by its load.
    int degrade = 1;
    int slider = kInitialSliderPosition;
    // What the file dialog answers next (empty: cancelled); the messages shown.
    std::string next_file_name;
    std::vector<std::string> file_errors;
    // The clock; by default the local time of day.
    std::function<double()> clock;
    // Whether the live display's captions are kept step by step (always so
    // while a journal is kept); otherwise a run only leaves its final board.
    bool live_squares = false;
    // When set, every operation is appended here as one line of text.
    std::vector<std::string>* journal = nullptr;

    // The window logic that runs on this form.
    FormLogic& logic() { return logic_; }
    const FormLogic& logic() const { return logic_; }

private:
    FormLogic logic_;
    void note(std::string line);
    std::array<Square, 64> squares_{};
    std::array<std::string, 5> texts_{"0", "0", "0", "0", " "};
    std::array<int, 5> text_refreshes_{};
    std::array<int, 2> lists_{-1, -1};
    std::array<int, 3> checks_{0, 1, 1};
    bool dialogs_loaded_ = false;
    std::vector<int> pauses_;
};

}  // namespace pdc
