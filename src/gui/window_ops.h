// SPDX-License-Identifier: MIT
#pragma once
// WindowOps: the main window as the window's logic sees it, the FormOps of
// Form1. It writes the squares' captions and colours and paints them when
// asked, keeps the texts of the five boxes as UTF-8 (the logic's view of
// them), reads and sets the lists and check boxes, and hands the dialogs,
// the clock and the pause to the window. The time refresh that a run makes
// every 8000 forward attempts is the beat at which the window takes a turn,
// and, as often as it takes one, shows the run's counters so far in "avance"
// and "recule". A pause is skipped while Escape asks the handler to stop.

#include <QMetaObject>
#include <array>
#include <string>

#include "ui/form_ops.h"

namespace pdc {

class Form1;
class StayAlive;
struct MainControls;

class WindowOps final : public FormOps {
public:
    WindowOps(Form1& window, const MainControls& controls, StayAlive& alive);
    // Stops following the boxes, which may outlive it.
    ~WindowOps() override;

    void setCaption(int n, std::string_view caption) override;
    void setForeColor(int n, Colour c) override;
    void setBackColor(int n, Colour c) override;
    void refreshSquare(int n) override;
    std::string text(TextBox box) const override;
    void setText(TextBox box, std::string_view value) override;
    void refreshText(TextBox box) override;
    void runStopped() override;
    void showRunningCounts(std::uint64_t avance, std::uint64_t recule) override;
    int listIndex(ListBox list) const override;
    void setListIndex(ListBox list, int position) override;
    int checkValue(CheckBox box) override;
    void setCheckValue(CheckBox box, int value) override;
    void loadOptionDialogs() override;
    std::string chooseTourFile(bool save) override;
    void reportFileError(std::string_view message) override;
    double timeOfDay() override;
    void sleepMs(int ms) override;

    // Squares changed without a refresh are repainted in the window's
    // ordinary course, once the handler returns or a modal dialog opens.
    void repaintChangedSquares();

private:
    Form1& window_;
    const MainControls& controls_;
    StayAlive& alive_;
    std::array<std::string, 5> texts_;
    std::array<QMetaObject::Connection, 5> typed_;
    bool setting_text_ = false;
    // The counters told just before the time refresh that comes next.
    std::uint64_t running_avance_ = 0;
    std::uint64_t running_recule_ = 0;
    bool running_told_ = false;
};

}  // namespace pdc
