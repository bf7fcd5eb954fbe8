// SPDX-License-Identifier: MIT
// Fuzz target: arbitrary bytes as a tour file, and as a bare bag image.
//
// Besides what the sanitizers catch, it checks that every refusal can be
// worded for the window, that every record the reader accepts writes and reads
// back to the same record and replays, and that a bag set from an image gives
// its entries back per key in writing order and the same image again.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tourfile/property_bag.h"
#include "tourfile/tour_file.h"
#include "ui/file_messages.h"
#include "ui/headless_form.h"
#include "ui/tour_actions.h"
#include "wording/wording.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "tour_file_fuzz: %s\n", what);
    std::abort();
}

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

bool same(const pdc::TourRecord& a, const pdc::TourRecord& b) {
    return a.squares == b.squares && bits(a.stats.temps) == bits(b.stats.temps) &&
           bits(a.stats.av) == bits(b.stats.av) && bits(a.stats.rec) == bits(b.stats.rec) &&
           a.stats.objectif == b.stats.objectif;
}

void tour_file(std::span<const std::uint8_t> bytes) {
    const auto read = pdc::decode_tour_file(bytes);
    if (!read) {
        check(!pdc::wording::format_reason(read.error(), pdc::wording::french()).empty(),
              "a refusal without words");
        return;
    }
    const auto again = pdc::encode_tour_file(*read);
    check(again.ok(), "an accepted record cannot be written");
    if (!again) return;
    const auto back = pdc::decode_tour_file(*again);
    check(back && same(*back, *read), "a written record reads back otherwise");

    pdc::HeadlessForm form;
    form.clock = [] { return 0.5; };
    form.logic().set_search_threads(1);  // a replay needs no helper thread
    form.logic().form_load();
    form.logic().reset_click();
    pdc::replay_record(form.logic(), *read);
    check(form.pauses().size() == 64, "the replay did not make its 64 pauses");
}

void bare_bag(std::span<const std::uint8_t> bytes) {
    pdc::PropertyBag bag;
    if (!bag.set_image(bytes)) {
        check(bag.entries().empty(), "a refused image left entries");
        return;
    }
    const auto& entries = bag.entries();
    const std::vector<std::uint8_t> image = bag.image();
    pdc::PropertyBag copy;
    check(copy.set_image(image).ok() && copy.image() == image, "image does not round-trip");

    // Read each entry's key once, last entry first, so that reads of one key
    // are mixed with reads of others: every key must still come back in
    // writing order, and at the end nothing is left unread.
    std::map<std::string, std::vector<std::size_t>> positions;
    for (std::size_t i = 0; i < entries.size(); ++i) positions[entries[i].key].push_back(i);
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const std::string& key = entries[i].key;
        const pdc::BagValue* v = bag.read(key);
        const std::size_t k = seen[key]++;
        check(v == &entries[positions[key][k]].value, "a key read out of writing order");
    }
    check(bag.first_unread() == nullptr, "entries left unread");
    check(bag.read("caseNB") == nullptr, "a read past the last entry of a key");

    (void)pdc::tour_from_bag(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    tour_file(bytes);
    bare_bag(bytes);
    return 0;
}
