// SPDX-License-Identifier: MIT
#include "ui/headless_form.h"

#include "form/convert.h"

namespace pdc {

// Members are built in the order the header declares them: clock comes before logic_, but
// squares_, texts_, lists_ and checks_ come after it. FormLogic's constructor may therefore only
// keep the reference to this form; an operation called from there would touch arrays that do not
// exist yet.
HeadlessForm::HeadlessForm() : clock(local_time_of_day), logic_(*this) {}

// Without a journal the line is dropped. The operations a run repeats often test journal
// themselves first, so that no text is put together for nothing; the rare ones call straight in.
void HeadlessForm::note(std::string line) {
    if (journal) journal->push_back(std::move(line));
}

void HeadlessForm::setCaption(int n, std::string_view caption) {
    // A number off the board is ignored whole: nothing stored, nothing journalled. The index below
    // relies on this test.
    if (!on_board(n)) return;
    squares_[static_cast<std::size_t>(n)].caption = caption;
    if (journal) note("caption " + std::to_string(n) + " " + std::string(caption));
}

void HeadlessForm::setForeColor(int n, Colour c) {
    if (!on_board(n)) return;
    squares_[static_cast<std::size_t>(n)].fore = c;
    if (journal) note("fore " + std::to_string(n) + " " + std::to_string(c));
}

void HeadlessForm::setBackColor(int n, Colour c) {
    if (!on_board(n)) return;
    squares_[static_cast<std::size_t>(n)].back = c;
    if (journal) note("back " + std::to_string(n) + " " + std::to_string(c));
}

void HeadlessForm::refreshSquare(int n) {
    if (!on_board(n)) return;
    ++squares_[static_cast<std::size_t>(n)].refreshes;
    if (journal) note("refresh " + std::to_string(n));
}

std::string HeadlessForm::text(TextBox box) const {
    // The enum's value is the index, so the order of TextBox must follow the initial values of
    // texts_: Time is 4 and starts as a single space, the others as "0".
    return texts_[static_cast<std::size_t>(box)];
}

void HeadlessForm::setText(TextBox box, std::string_view value) {
    texts_[static_cast<std::size_t>(box)] = value;
    if (journal) note(std::string("text ") + control_name(box) + " " + std::string(value));
}

void HeadlessForm::refreshText(TextBox box) {
    ++text_refreshes_[static_cast<std::size_t>(box)];
    if (journal) note(std::string("refresh ") + control_name(box));
}

int HeadlessForm::listIndex(ListBox list) const {
    return lists_[static_cast<std::size_t>(list)];
}

void HeadlessForm::setListIndex(ListBox list, int position) {
    lists_[static_cast<std::size_t>(list)] = position;
    if (journal) note(std::string("list ") + control_name(list) + " " + std::to_string(position));
}

int HeadlessForm::checkValue(CheckBox box) {
    return checks_[static_cast<std::size_t>(box)];
}

// Unlike a list position, a new check value leaves no line in the journal.
void HeadlessForm::setCheckValue(CheckBox box, int value) {
    checks_[static_cast<std::size_t>(box)] = value;
}

void HeadlessForm::loadOptionDialogs() {
    // Only the first load sets the gradient and the delay; later loads, such as those of each
    // Reset, keep what was set through logic_ since.
    if (dialogs_loaded_) return;
    dialogs_loaded_ = true;
    logic_.set_gradient_flag(static_cast<std::int16_t>(degrade));
    // Position 5 gives (6 - 5) * 300 = 300 ms, position 6 gives 0.
    logic_.set_delay_ms(delay_for_slider(slider));
    note("load dialogs");
}

std::string HeadlessForm::chooseTourFile(bool save) {
    note(save ? "save dialog" : "open dialog");
    // The name is not used up: the same answer comes back until the caller changes next_file_name.
    return next_file_name;
}

void HeadlessForm::reportFileError(std::string_view message) {
    file_errors.emplace_back(message);
    note("file error " + std::string(message));
}

double HeadlessForm::timeOfDay() {
    return clock();
}

void HeadlessForm::sleepMs(int ms) {
    // The pause is only recorded, so a replay runs here without waiting.
    pauses_.push_back(ms);
    if (journal) note("pause " + std::to_string(ms));
}

}  // namespace pdc
