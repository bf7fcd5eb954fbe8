// SPDX-License-Identifier: MIT
#include "ui/tour_actions.h"

#include <array>

#include "form/convert.h"
#include "tourfile/file_io.h"
#include "ui/form_logic.h"

namespace pdc {

std::string save_error_message(const std::string& name, const std::string& reason) {
    return "Impossible d'enregistrer le fichier « " + name + " » : " + reason + ".";
}

std::string open_error_message(const std::string& name, const std::string& reason) {
    return "Impossible d'ouvrir le fichier « " + name + " » : " + reason + ".";
}

Result<void> save_tour_file(const Module1& m, const std::string& name) {
    // Every save starts from an empty bag: the record is built afresh.
    const auto file = encode_tour_file(tour_record_of(m.cases, m.run_stats));
    if (!file) return fail(save_error_message(name, file.error()));
    if (Result<void> saved = replace_file(name, *file); !saved)
        return fail(save_error_message(name, saved.error()));
    return {};
}

Result<TourRecord> read_tour_file(const std::string& name) {
    const auto start = read_file_start(name, kMaxTourReadBytes);
    if (!start) return fail(open_error_message(name, start.error()));
    Result<TourRecord> read = decode_tour_file(*start);
    if (!read) return fail(open_error_message(name, read.error()));
    return read;
}

void replay_record(FormLogic& m, const TourRecord& r) {
    std::array<CcaseNB, kSquares> board{};
    for (std::size_t k = 0; k < board.size(); ++k) board[k].index = r.squares[k];
    const supervision& s = r.stats;
    m.replay_tour(to_text_double(s.av), to_text_double(s.rec), s.temps,
                  objective_number(s.objectif), board);
}

void f_save_as_click(FormLogic& m) {
    const std::string name = m.ui().chooseTourFile(true);
    if (name.empty()) return;
    if (Result<void> saved = save_tour_file(m.state(), name); !saved)
        m.ui().reportFileError(saved.error());
}

namespace {
void load_named_tour(FormLogic& m, const std::string& name) {
    const Result<TourRecord> read = read_tour_file(name);
    if (!read) {
        m.ui().reportFileError(read.error());
        return;
    }
    replay_record(m, *read);
}
}  // namespace

void load_tour(FormLogic& m) {
    const std::string name = m.ui().chooseTourFile(false);
    if (name.empty()) return;
    load_named_tour(m, name);
}

void f_open_click(FormLogic& m) {
    m.reset_click();
    load_tour(m);
}

void f_open_named(FormLogic& m, const std::string& name) {
    m.reset_click();
    load_named_tour(m, name);
}

}  // namespace pdc
