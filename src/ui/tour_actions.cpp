// SPDX-License-Identifier: MIT
#include "ui/tour_actions.h"

#include <array>
#include <utility>

#include "form/convert.h"
#include "tourfile/file_io.h"
#include "ui/file_messages.h"
#include "ui/form_logic.h"

namespace pdc {

Result<void, FileError> save_tour_file(const Module1& m, const std::string& name, WriteCall write) {
    // Every save starts from an empty bag: the record is built afresh.
    auto file = encode_tour_file(tour_record_of(m.cases, m.run_stats));
    // The record is encoded in full before the disk is touched: one that cannot be encoded, say
    // for an objective that is too long, returns here and a file already under that name stays as
    // it was.
    if (!file) return fail(format_error(FileAction::Write, name, std::move(file).error()));
    return replace_file(name, *file, write);
}

Result<TourRecord, FileError> read_tour_file(const std::string& name) {
    auto start = read_file_start(name, kMaxTourReadBytes);
    // This error is already a FileError and goes on unchanged; a decoding error below is a
    // FormatError, which still needs the file name and the action put around it.
    if (!start) return fail(std::move(start).error());
    auto read = decode_tour_file(*start);
    if (!read) return fail(format_error(FileAction::Read, name, std::move(read).error()));
    return std::move(read).value();
}

void replay_record(FormLogic& logic, const TourRecord& r) {
    // The braces zero all 64 squares, since the loop fills in index alone.
    std::array<CcaseNB, kSquares> board{};
    for (std::size_t k = 0; k < board.size(); ++k) board[k].index = r.squares[k];
    const supervision& s = r.stats;
    logic.replay_tour(to_text_double(s.av), to_text_double(s.rec), s.temps,
                      objective_number(s.objectif), board);
}

void f_save_as_click(FormLogic& logic) {
    const std::string name = logic.ui().chooseTourFile(true);
    if (name.empty()) return;
    if (const auto saved = save_tour_file(logic.state(), name); !saved)
        logic.ui().reportFileError(file_error_box_text(saved.error()));
}

namespace {
void load_named_tour(FormLogic& logic, const std::string& name) {
    // The file is read and decoded whole before anything is drawn, so a bad one never leaves a
    // half-shown tour.
    const auto read = read_tour_file(name);
    if (!read) {
        logic.ui().reportFileError(file_error_box_text(read.error()));
        return;
    }
    replay_record(logic, *read);
}
}  // namespace

void load_tour(FormLogic& logic) {
    const std::string name = logic.ui().chooseTourFile(false);
    if (name.empty()) return;
    load_named_tour(logic, name);
}

void f_open_click(FormLogic& logic) {
    // The Reset comes before the dialog, so the board is emptied even when the user then cancels.
    logic.reset_click();
    load_tour(logic);
}

void f_open_named(FormLogic& logic, const std::string& name) {
    logic.reset_click();
    load_named_tour(logic, name);
}

}  // namespace pdc
