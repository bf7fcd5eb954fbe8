#include "ui/tour_actions.h"

#include <array>

#include "tourfile/file_io.h"
#include "ui/form_logic.h"

namespace pdc {

std::string save_error_message(const std::string& name, const std::string& reason) {
    return "Impossible d'enregistrer le fichier « " + name + " » : " + reason + ".";
}

std::string open_error_message(const std::string& name, const std::string& reason) {
    return "Impossible d'ouvrir le fichier « " + name + " » : " + reason + ".";
}

std::string save_tour_file(const Module1& m, const std::string& name) {
    // Every save starts from an empty bag: the record is built afresh.
    const TourBytes file = encode_tour_file(tour_record_of(m.cases, m.run_stats));
    if (!file.error.empty()) return save_error_message(name, file.error);
    if (std::string why = replace_file(name, file.bytes); !why.empty())
        return save_error_message(name, why);
    return {};
}

TourFileRead read_tour_file(const std::string& name) {
    const FileStart start = read_file_start(name, kMaxTourReadBytes);
    if (!start.error.empty()) return {std::nullopt, open_error_message(name, start.error)};
    TourRead read = decode_tour_file(start.bytes);
    if (!read.tour) return {std::nullopt, open_error_message(name, read.error)};
    return {std::move(read.tour), {}};
}

void replay_record(FormLogic& m, const TourRecord& r) {
    std::array<CcaseNB, kSquares> board{};
    for (std::size_t k = 0; k < board.size(); ++k) board[k].index = r.squares[k];
    const supervision& s = r.stats;
    m.replay_tour(s.av, s.rec, s.temps, objective_number(s.objectif), board);
}

void f_save_as_click(FormLogic& m) {
    const std::string name = m.ui().chooseTourFile(true);
    if (name.empty()) return;
    if (std::string message = save_tour_file(m, name); !message.empty())
        m.ui().reportFileError(message);
}

void load_tour(FormLogic& m) {
    const std::string name = m.ui().chooseTourFile(false);
    if (name.empty()) return;
    const TourFileRead read = read_tour_file(name);
    if (!read.tour) {
        m.ui().reportFileError(read.message);
        return;
    }
    replay_record(m, *read.tour);
}

void f_open_click(FormLogic& m) {
    m.reset_click();
    load_tour(m);
}

}  // namespace pdc
