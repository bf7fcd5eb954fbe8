// SPDX-License-Identifier: MIT
#include "tourfile/tour_file.h"

#include <cmath>
#include <utility>

#include "form/convert.h"
#include "tourfile/le_bytes.h"
#include "tourfile/utf8.h"

namespace pdc {

namespace {
constexpr std::uint8_t kElementByte = 1;
constexpr std::uint8_t kOneDimension = 1;
constexpr std::size_t kShownKeyBytes = 40;

std::string quoted(std::string_view key) {
    return "« " + shown_text(key, kShownKeyBytes) + " »";
}

std::string wrong_type(const std::string& entry, const BagValue& v, BagType wanted) {
    return entry + " est de type « " + type_name(type_of(v)) + " » au lieu du type « " +
           type_name(wanted) + " »";
}

bool is_counter(double v) {
    return std::isfinite(v) && v >= 0.0;
}
}  // namespace

TourRecord tour_record_of(std::span<const CcaseNB> board, const supervision& stats) {
    TourRecord r;
    const std::size_t n = board.size() < r.squares.size() ? board.size() : r.squares.size();
    for (std::size_t k = 0; k < n; ++k)
        r.squares[k] = board[k].free == kTrue ? std::int16_t{0} : board[k].index;
    r.stats = stats;
    return r;
}

Result<void> check_stats(const supervision& s) {
    if (!std::isfinite(s.temps))
        return fail("le temps (" + quoted(kKeyTime) + ") n'est pas un nombre fini");
    if (!is_counter(s.av))
        return fail("le nombre d'avances (" + quoted(kKeyForward) +
                    ") n'est pas un nombre fini positif ou nul");
    if (!is_counter(s.rec))
        return fail("le nombre de reculs (" + quoted(kKeyBack) +
                    ") n'est pas un nombre fini positif ou nul");
    if (!is_valid_utf8(s.objectif))
        return fail("l'objectif (" + quoted(kKeyObjective) + ") n'est pas un texte UTF-8 valide");
    return {};
}

PropertyBag tour_bag(const TourRecord& r) {
    PropertyBag bag;
    for (std::int16_t v : r.squares) bag.write(kKeySquare, v);
    bag.write(kKeyTime, BagDate{r.stats.temps});
    bag.write(kKeyForward, r.stats.av);
    bag.write(kKeyBack, r.stats.rec);
    bag.write(kKeyObjective, r.stats.objectif);
    return bag;
}

Result<std::vector<std::uint8_t>> encode_tour_file(const TourRecord& r) {
    if (Result<void> fine = check_stats(r.stats); !fine) return fail(fine.error());
    constexpr const char* kTooLong = "l'objectif est trop long pour un fichier de parcours";
    if (r.stats.objectif.size() > kMaxTourImageBytes) return fail(kTooLong);
    const std::vector<std::uint8_t> image = tour_bag(r).image();
    if (image.size() > kMaxTourImageBytes) return fail(kTooLong);
    std::vector<std::uint8_t> out;
    out.reserve(kTourHeaderBytes + image.size());
    le::put_bytes(out, kTourMagic);
    le::put_u16(out, kTourFormatVersion);
    le::put_u8(out, kElementByte);
    le::put_u8(out, kOneDimension);
    le::put_u32(out, static_cast<std::uint32_t>(image.size()));
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

Result<TourRecord> tour_from_bag(PropertyBag& bag) {
    TourRecord r;
    for (std::size_t k = 0; k < r.squares.size(); ++k) {
        const BagValue* v = bag.read(kKeySquare);
        if (!v)
            return fail("il manque des cases : " + std::to_string(k) + " entrées " +
                        quoted(kKeySquare) + " au lieu de 64");
        const auto* step = std::get_if<std::int16_t>(v);
        if (!step)
            return fail(
                wrong_type("l'entrée " + quoted(kKeySquare) + " n° " + std::to_string(k + 1), *v,
                           BagType::Int16));
        r.squares[k] = *step;
    }
    // The four statistics, each with the type the table gives it.
    auto next = [&bag](std::string_view key, BagType wanted, std::string& why) -> const BagValue* {
        const BagValue* v = bag.read(key);
        if (!v)
            why = "il manque l'entrée " + quoted(key);
        else if (type_of(*v) != wanted)
            why = wrong_type("l'entrée " + quoted(key), *v, wanted);
        else
            return v;
        return nullptr;
    };
    std::string why;
    const BagValue* time = next(kKeyTime, BagType::Date, why);
    if (!time) return fail(why);
    const BagValue* forward = next(kKeyForward, BagType::Double, why);
    if (!forward) return fail(why);
    const BagValue* back = next(kKeyBack, BagType::Double, why);
    if (!back) return fail(why);
    const BagValue* objective = next(kKeyObjective, BagType::Text, why);
    if (!objective) return fail(why);
    r.stats.temps = std::get<BagDate>(*time).days;
    r.stats.av = std::get<double>(*forward);
    r.stats.rec = std::get<double>(*back);
    r.stats.objectif = std::get<std::string>(*objective);

    if (const BagEntry* extra = bag.first_unread()) {
        if (extra->key == kKeySquare)
            return fail("l'entrée " + quoted(kKeySquare) + " est en trop (plus de 64 cases)");
        return fail("entrée inattendue " + quoted(extra->key));
    }
    if (Result<void> fine = check_stats(r.stats); !fine) return fail(fine.error());
    return r;
}

Result<TourRecord> decode_tour_file(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return fail("le fichier est vide");
    le::Reader in(bytes);
    const std::size_t magic_bytes =
        bytes.size() < kTourMagic.size() ? bytes.size() : kTourMagic.size();
    if (*in.bytes(magic_bytes) != kTourMagic.substr(0, magic_bytes))
        return fail("ce n'est pas un fichier de parcours");
    if (bytes.size() < kTourHeaderBytes)
        return fail("le fichier est tronqué : son en-tête est incomplet (" +
                    std::to_string(bytes.size()) + " octets sur " +
                    std::to_string(kTourHeaderBytes) + ")");
    const std::uint16_t version = *in.u16();
    const std::uint8_t element = *in.u8();
    const std::uint8_t dimensions = *in.u8();
    const std::uint32_t length = *in.u32();
    if (version != kTourFormatVersion)
        return fail("version " + std::to_string(version) +
                    " du format de fichier non prise en charge (version " +
                    std::to_string(kTourFormatVersion) + " attendue)");
    if (element != kElementByte || dimensions != kOneDimension)
        return fail("le contenu n'est pas un tableau d'octets à une dimension");
    if (length > kMaxTourImageBytes)
        return fail("la longueur annoncée (" + std::to_string(length) +
                    " octets) dépasse la limite de " + std::to_string(kMaxTourImageBytes) +
                    " octets");
    if (length > in.left())
        return fail("le fichier est tronqué : " + std::to_string(length) +
                    " octets de contenu annoncés, " + std::to_string(in.left()) + " présents");
    PropertyBag bag;
    if (Result<void> set = bag.set_image(bytes.subspan(kTourHeaderBytes, length)); !set)
        return fail(set.error());
    return tour_from_bag(bag);
}

std::int16_t objective_number(std::string_view objectif) {
    return round_to_int16_saturated(number_from_text(objectif));
}

}  // namespace pdc
