// SPDX-License-Identifier: MIT
// The phrases that the window and the command share: the French catalogue
// of the command translates each English message into the very sentence the
// window shows, and a reason takes the form its numbers call for.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "wording/wording.h"

using namespace pdc;

namespace {

// One message of a .po file: its English and its translations, in the order
// of the plural forms.
struct PoEntry {
    std::string plural;
    std::vector<std::string> translations;
};

// The text of a quoted .po string, its escapes undone.
std::string unquoted(const std::string& line) {
    std::string text;
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    for (auto i = open + 1; i < close; ++i) {
        if (line[i] != '\\' || i + 1 >= close) {
            text += line[i];
            continue;
        }
        const char c = line[++i];
        text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return text;
}

// The messages of a .po file by their English, the header left out.
std::map<std::string, PoEntry> read_po(const char* path) {
    std::map<std::string, PoEntry> entries;
    std::ifstream in(path);
    std::string id;
    PoEntry entry;
    std::string* last = nullptr;  // the string a continuation line adds to
    const auto keep = [&] {
        if (!id.empty()) entries[id] = entry;
        id.clear();
        entry = {};
        last = nullptr;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("msgid_plural ", 0) == 0) {
            entry.plural = unquoted(line);
            last = &entry.plural;
        } else if (line.rfind("msgid ", 0) == 0) {
            keep();
            id = unquoted(line);
            last = &id;
        } else if (line.rfind("msgstr", 0) == 0) {
            entry.translations.push_back(unquoted(line));
            last = &entry.translations.back();
        } else if (line.rfind('"', 0) == 0 && last) {
            *last += unquoted(line);
        }
    }
    keep();
    return entries;
}

}  // namespace

TEST(Wording, TheFrenchCatalogueSaysWhatTheWindowSays) {
    const auto catalogue = read_po(PARCOURS_FR_PO);
    ASSERT_FALSE(catalogue.empty()) << PARCOURS_FR_PO;
    for (const wording::Phrase& p : wording::every_phrase()) {
        const auto found = catalogue.find(p.english);
        ASSERT_NE(found, catalogue.end()) << "not in the catalogue: " << p.english;
        const PoEntry& e = found->second;
        if (p.english_plural) {
            EXPECT_EQ(e.plural, p.english_plural) << p.english;
            ASSERT_EQ(e.translations.size(), 2u) << p.english;
            EXPECT_EQ(e.translations[0], p.french) << p.english;
            EXPECT_EQ(e.translations[1], p.french_plural) << p.english;
        } else {
            EXPECT_EQ(e.plural, "") << p.english;
            ASSERT_EQ(e.translations.size(), 1u) << p.english;
            EXPECT_EQ(e.translations[0], p.french) << p.english;
        }
    }
}

TEST(Wording, AReasonTakesTheFormOfTheNumberItsPhraseFollows) {
    using F = FormatFault;
    const auto fault = [](F f, std::uint64_t value, std::uint64_t limit, std::uint64_t entry = 0) {
        FormatError e;
        e.fault = f;
        e.value = value;
        e.limit = limit;
        e.entry = entry;
        e.key = "caseNB";
        e.found = BagType::Double;
        e.wanted = BagType::Int16;
        return e;
    };
    struct Case {
        FormatError error;
        const char* french;
    };
    const Case cases[] = {
        {fault(F::HeaderTruncated, 1, 12),
         "le fichier est tronqué : son en-tête est incomplet (1 octet sur 12)"},
        {fault(F::HeaderTruncated, 7, 12),
         "le fichier est tronqué : son en-tête est incomplet (7 octets sur 12)"},
        // The bytes there decide, not those announced.
        {fault(F::ImageTruncated, 780, 1),
         "le fichier est tronqué : 780 octets de contenu annoncés, 1 présent"},
        {fault(F::ImageTruncated, 780, 388),
         "le fichier est tronqué : 780 octets de contenu annoncés, 388 présents"},
        {fault(F::TrailingBytes, 0, 0), "0 octet en trop après la dernière entrée"},
        {fault(F::WrongType, 0, 0),
         "l'entrée « caseNB » est de type « réel » au lieu du type « entier 16 bits »"},
        {fault(F::WrongType, 0, 0, 3),
         "l'entrée « caseNB » n° 3 est de type « réel » au lieu du type « entier 16 bits »"},
        {fault(static_cast<F>(200), 0, 0), "le contenu du fichier est incorrect"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wording::format_reason(c.error, wording::french()), c.french);
}
