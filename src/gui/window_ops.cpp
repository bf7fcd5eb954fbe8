// SPDX-License-Identifier: MIT
#include "gui/window_ops.h"

#include <QCheckBox>
#include <QListWidget>
#include <QString>
#include <utility>

#include "board/squares.h"
#include "form/convert.h"
#include "gui/controls.h"
#include "gui/form1.h"
#include "gui/main_layout.h"
#include "gui/opt_find_dlg.h"
#include "gui/square_label.h"
#include "gui/stay_alive.h"

namespace pdc {

namespace {
constexpr TextBox kBoxes[] = {TextBox::MaxIndex, TextBox::Target, TextBox::Forward, TextBox::Back,
                              TextBox::Time};

QString from_utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

SquareLabel* square(const MainControls& c, int n) {
    return on_board(n) ? c.Label1[static_cast<std::size_t>(n)] : nullptr;
}
}  // namespace

WindowOps::WindowOps(Form1& window, const MainControls& controls, StayAlive& alive)
    : window_(window), controls_(controls), alive_(alive) {
    for (TextBox box : kBoxes) {
        const auto i = static_cast<std::size_t>(box);
        TextBoxEdit* edit = controls_.textBox(box);
        texts_[i] = edit->text().toStdString();
        // What the user types is what the logic reads.
        typed_[i] =
            QObject::connect(edit, &QLineEdit::textChanged, edit, [this, i](const QString& value) {
                if (!setting_text_) texts_[i] = value.toStdString();
            });
    }
}

WindowOps::~WindowOps() {
    for (const QMetaObject::Connection& c : typed_) QObject::disconnect(c);
}

void WindowOps::setCaption(int n, std::string_view caption) {
    if (SquareLabel* s = square(controls_, n)) s->setCaption(caption);
}

void WindowOps::setForeColor(int n, Colour c) {
    if (SquareLabel* s = square(controls_, n)) s->setForeColour(c);
}

void WindowOps::setBackColor(int n, Colour c) {
    if (SquareLabel* s = square(controls_, n)) s->setBackColour(c);
}

void WindowOps::refreshSquare(int n) {
    if (SquareLabel* s = square(controls_, n)) s->refresh();
}

void WindowOps::repaintChangedSquares() {
    for (SquareLabel* s : controls_.Label1)
        if (s->unpainted()) s->update();
}

std::string WindowOps::text(TextBox box) const {
    return texts_[static_cast<std::size_t>(box)];
}

void WindowOps::setText(TextBox box, std::string_view value) {
    const auto i = static_cast<std::size_t>(box);
    if (texts_[i] == value) return;
    texts_[i].assign(value);
    setting_text_ = true;
    controls_.textBox(box)->setText(from_utf8(value));
    setting_text_ = false;
}

void WindowOps::showRunningCounts(std::uint64_t avance, std::uint64_t recule) {
    running_avance_ = avance;
    running_recule_ = recule;
    running_told_ = true;
}

void WindowOps::runStopped() {
    window_.showStopped(true);
}

void WindowOps::refreshText(TextBox box) {
    // The search refreshes the time every 8000 forward attempts, whatever
    // else it shows: the beat at which a long run lets the window live. The
    // counters told with it are shown as often as the window takes a turn.
    if (box == TextBox::Time) {
        if (alive_.turnDue()) {
            if (running_told_) {
                for (const auto& [counter, value] : {std::pair{TextBox::Forward, running_avance_},
                                                     std::pair{TextBox::Back, running_recule_}}) {
                    setText(counter, to_text(value));
                    refreshText(counter);
                }
            }
            alive_.tick();
        }
        running_told_ = false;
    }
    TextBoxEdit* edit = controls_.textBox(box);
    // Nothing new to show: the box on screen already holds this text.
    if (!edit->unpainted()) return;
    edit->repaint();
}

int WindowOps::listIndex(ListBox list) const {
    // The selected item, however it was chosen (a click, the keyboard, a
    // screen reader); the current row of a list that has the focus but no
    // selection is not chosen.
    const QListWidget* w = controls_.listBox(list);
    const QList<QListWidgetItem*> chosen = w->selectedItems();
    return chosen.isEmpty() ? -1 : w->row(chosen.first());
}

void WindowOps::setListIndex(ListBox list, int position) {
    QListWidget* w = controls_.listBox(list);
    if (position >= 0 && position < w->count()) {
        w->setCurrentRow(position);
    } else {
        w->clearSelection();
        w->setCurrentRow(-1);
    }
}

int WindowOps::checkValue(CheckBox box) {
    switch (box) {
        case CheckBox::LiveDisplay:
            return controls_.Check1->isChecked() ? 1 : 0;
        case CheckBox::EarlyDetection:
            return window_.findDialog().intelligentValue();
        case CheckBox::Ordering:
            return window_.findDialog().excentreValue();
    }
    return 0;
}

void WindowOps::setCheckValue(CheckBox box, int value) {
    const bool ticked = value == 1;
    switch (box) {
        case CheckBox::LiveDisplay:
            controls_.Check1->setChecked(ticked);
            break;
        case CheckBox::EarlyDetection:
            window_.findDialog().setIntelligent(ticked);
            break;
        case CheckBox::Ordering:
            window_.findDialog().setExcentre(ticked);
            break;
    }
}

void WindowOps::loadOptionDialogs() {
    window_.affDialog();
    window_.findDialog();
}

std::string WindowOps::chooseTourFile(bool save) {
    // The dialog runs its own event loop: what changed meanwhile shows, and
    // the dialog takes input.
    repaintChangedSquares();
    alive_.modalDialogOpens();
    return window_.choose_file ? window_.choose_file(save) : std::string();
}

void WindowOps::reportFileError(std::string_view message) {
    repaintChangedSquares();
    alive_.modalDialogOpens();
    if (window_.show_file_error) window_.show_file_error(from_utf8(message));
}

double WindowOps::timeOfDay() {
    return local_time_of_day();
}

void WindowOps::sleepMs(int ms) {
    // Escape ends a replay at once: the steps left are drawn without pauses.
    if (ms > 0 && !alive_.stopAsked() && window_.pause) window_.pause(ms);
}

}  // namespace pdc
