// SPDX-License-Identifier: MIT
// Writes the seed corpus of the tour-file fuzz target into a folder: real
// files of a few runs as the window saves them, and a few damaged ones.
// Usage: make_tour_seeds FOLDER

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tourfile/tour_file.h"
#include "ui/headless_form.h"
#include "ui/tour_actions.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "make_tour_seeds: cannot write %s\n", name.c_str());
}

// The file "Enregistrer sous" writes after a live run (or after start-up only).
Bytes saved(int start, const char* target, bool run) {
    pdc::HeadlessForm form;
    form.clock = [t = 0.4]() mutable { return t += 1e-7; };
    pdc::FormLogic& logic = form.logic();
    pdc::Module1& m = logic.mutable_state();
    logic.form_load();
    form.setText(pdc::TextBox::Target, target);
    if (run) {
        logic.label1_click(static_cast<std::int16_t>(start));
        logic.command1_click();
    }
    return pdc::encode_tour_file(pdc::tour_record_of(m.cases, m.run_stats)).value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tour_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const Bytes c2 = saved(10, "55", true);
    put(dir + "run-c2-55.pcv", c2);
    put(dir + "run-d4-64.pcv", saved(27, "64", true));
    put(dir + "start-up.pcv", saved(0, "55", false));

    pdc::TourRecord odd;
    odd.squares[0] = -77;
    odd.squares[1] = 32767;
    odd.squares[2] = 1;
    odd.stats = {-0.75, 1e15, 0.5, "Objectif \xC2\xAB 12,5 \xC2\xBB \xE2\x9C\x93"};
    put(dir + "odd-values.pcv", pdc::encode_tour_file(odd).value());

    Bytes tail = c2;
    tail.insert(tail.end(), c2.begin(), c2.begin() + 40);
    put(dir + "trailing-bytes.pcv", tail);
    put(dir + "truncated.pcv", Bytes(c2.begin(), c2.begin() + static_cast<long>(c2.size() / 2)));
    Bytes bad_tag = c2;
    bad_tag[30] = 9;  // type tag of the first entry
    put(dir + "bad-tag.pcv", bad_tag);
    // The bag image alone, for the bare-bag half of the target.
    put(dir + "bag-image", Bytes(c2.begin() + static_cast<long>(pdc::kTourHeaderBytes), c2.end()));
    return 0;
}
