// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <limits>

#include "test_support.h"
#include "tour_fixture.h"
#include "tourfile/tour_file.h"
#include "ui/tour_actions.h"

using namespace pdc;
using namespace tour_test;

namespace {
// Compares field by field so that a failure names the one that differs. The doubles are compared
// exactly, since the file holds all 64 bits of each and nothing is rounded on the way.
void expect_same(const TourRecord& a, const TourRecord& b) {
    EXPECT_EQ(a.squares, b.squares);
    EXPECT_EQ(a.stats.temps, b.stats.temps);
    EXPECT_EQ(a.stats.av, b.stats.av);
    EXPECT_EQ(a.stats.rec, b.stats.rec);
    EXPECT_EQ(a.stats.objectif, b.stats.objectif);
}
}  // namespace

// Compares the encoder's output byte for byte with an image assembled by the fixture, which shares
// no code with it. A mistake made the same way in writer and reader would pass a round trip but
// not this.
TEST(TourFile, WriterFollowsTheDocumentedLayout) {
    TourRecord unicode = sample_tour();
    // The check mark takes three bytes, so this objective is 6 bytes long for 4 characters. The
    // length in the file has to count bytes.
    unicode.stats.objectif = "55 \xE2\x9C\x93";
    for (const TourRecord& r : {TourRecord{}, sample_tour(), unicode}) {
        const auto file = encode_tour_file(r);
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(*file, wrap(tour_image(r).image()));
    }
    // 12 + 10 + 64 * 11 + 18 + 16 + 17 + 15 bytes with the objective "10".
    EXPECT_EQ(encode_tour_file(sample_tour()).value().size(), 792u);
}

TEST(TourFile, ReadsBackWhatItWritesAndIgnoresBytesAfterTheImage) {
    const TourRecord r = sample_tour();
    Bytes file = encode_tour_file(r).value();
    const auto back = decode_tour_file(file);
    ASSERT_TRUE(back) << back.error();
    expect_same(*back, r);

    // An older, longer file's tail, even a whole second file, is not read.
    const Bytes other = encode_tour_file(TourRecord{}).value();
    // The header announces an image of 780 bytes, so the reader is done at 12 + 780 = 792 and what
    // is appended here lies beyond that.
    file.insert(file.end(), other.begin(), other.end());
    file.push_back(0xFF);
    const auto tail = decode_tour_file(file);
    ASSERT_TRUE(tail) << tail.error();
    expect_same(*tail, r);
}

TEST(TourFile, EveryTruncationIsRefused) {
    using F = FormatFault;
    // Every shorter length is tried, from 0 to 791, so a cut inside the header, a key, a number or
    // a text is covered.
    const Bytes file = encode_tour_file(sample_tour()).value();
    for (std::size_t n = 0; n < file.size(); ++n)
        ASSERT_FALSE(decode_tour_file(std::span(file.data(), n))) << n;
    // Decodes only the first n bytes. The numbers expected below follow from n: 7 of the header's
    // 12 bytes, or 780 announced and n - 12 present, which is 779 for n = 791.
    auto error = [&](std::size_t n) { return decode_tour_file(std::span(file.data(), n)).error(); };
    EXPECT_EQ(error(0), fault(F::Empty));
    EXPECT_EQ(error(7), fault(F::HeaderTruncated, 7, 12));
    EXPECT_EQ(error(12), fault(F::ImageTruncated, 780, 0));
    EXPECT_EQ(error(791), fault(F::ImageTruncated, 780, 779));
}

TEST(TourFile, TheLongestObjectiveFillsTheLargestImage) {
    // 4 MiB, which no one types into the window's box: the encoder's limit is
    // exactly what the reader takes.
    TourRecord r = sample_tour();
    // With the two-byte objective "10" the image takes 780 bytes, so everything else in it takes
    // 778. The longest objective is therefore 4194304 - 778 = 4193526 bytes.
    r.stats.objectif = std::string(kMaxObjectiveBytes, '5');
    const auto longest = encode_tour_file(r);
    ASSERT_TRUE(longest) << longest.error();
    EXPECT_EQ(longest->size(), kTourHeaderBytes + kMaxTourImageBytes);
    const auto back = decode_tour_file(*longest);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->stats.objectif.size(), kMaxObjectiveBytes);

    // One byte more would make an image the reader refuses, so the encoder has to refuse it first,
    // naming the length and the limit.
    r.stats.objectif += '5';
    const auto over = encode_tour_file(r);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(),
              fault(FormatFault::ObjectiveTooLong, kMaxObjectiveBytes + 1, kMaxObjectiveBytes));
    // Too long and not UTF-8 either: the text itself is the first fault.
    r.stats.objectif.back() = '\xC3';
    // 0xC3 opens a two-byte character and nothing follows it. The length has not changed since the
    // last check, so only the order of the encoder's checks decides which fault is reported.
    EXPECT_EQ(encode_tour_file(r).error().fault, FormatFault::ObjectiveNotUtf8);
}

namespace {
// A form as the window is after start-up, a scratch folder for files.
struct OpenTest : ::testing::Test {
    // A new fixture object is built for each test, so no folder or form is shared between tests.
    // Tests that loop over cases replace the form themselves.
    TempDir dir;
    std::unique_ptr<HeadlessForm> form = test_support::loaded_form({});

    // Opens bytes saved as a file with "Ouvrir"; the file's name.
    std::string open(const Bytes& bytes) {
        // Each call in a test uses the same name. write_bytes truncates, so nothing of an earlier
        // case's file remains.
        const std::string name = dir / "essai.pcv";
        write_bytes(name, bytes);
        form->next_file_name = name;
        f_open_click(form->logic());
        return name;
    }
    // Nothing drawn, no replay: the board as the Reset left it.
    void expect_nothing_replayed() {
        // A replay would have made pauses, filled captions and set the boxes. The live board is
        // checked as well, since it is separate from what is shown.
        EXPECT_TRUE(form->pauses().empty());
        for (int n = 0; n < 64; ++n) EXPECT_EQ(form->square(n).caption, "") << n;
        EXPECT_EQ(form->text(TextBox::Forward), "0");
        EXPECT_EQ(form->text(TextBox::Time), "00:00:00");
        for (const CcaseNB& sq : form->logic().state().cases) EXPECT_EQ(sq.free, kTrue);
    }
};

// Takes the bytes by value, so the caller's good file stays intact and calls can be nested to
// change two bytes. The position has to lie inside the file, as the index is not checked.
Bytes patched(Bytes b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
}
}  // namespace

TEST_F(OpenTest, BadFilesAreReportedAndNothingIsReplayed) {
    const TourRecord r = sample_tour();
    // Offsets used by the patches: 0 to 3 marker, 4 version, 6 element type, 7 dimensions, 8 to 11
    // image length, low byte first. The image starts at 12 with its own marker, its entry count is
    // at 18 and its first entry at 22.
    const Bytes good = encode_tour_file(r).value();
    // Starts from a complete tour and lets the caller add to it. The builder keeps the entry count
    // right, so the added entry is the only thing wrong.
    auto image_with = [&](auto&& change) {
        ImageBuilder ib = tour_image(r);
        change(ib);
        return wrap(ib.image());
    };
    // drop_bytes has to be exactly the size of the last entry. The count goes down with it, so the
    // image stays well formed and is refused for the absent entry, not for being cut.
    auto without_last_entry = [&](std::size_t drop_bytes) {
        ImageBuilder ib = tour_image(r);
        ib.body.resize(ib.body.size() - drop_bytes);
        --ib.count;
        return wrap(ib.image());
    };
    // A tour whose bag holds a given list of entries, built from scratch.
    auto bag_of = [&](auto&& fill) {
        ImageBuilder ib;
        fill(ib);
        return wrap(ib.image());
    };
    auto all_squares = [](ImageBuilder& ib, int n) {
        for (int k = 0; k < n; ++k) ib.int16("caseNB", 0);
    };
    auto stats = [](ImageBuilder& ib) {
        ib.date("sp_time", 0).real("sp_av", 1).real("sp_rec", 1).str("sp_obj", "55");
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Some numbers behind the patches: 780 is 0x030C, so adding 1 to byte 8 announces 781. Byte 12
    // + 10 + 8 is the first entry's type tag, after the image header, a 2-byte key length and the
    // 6 letters of "caseNB". A count of 67 instead of 68 leaves the last entry as surplus bytes.
    const Case cases[] = {
        {"empty", {}, "le fichier est vide"},
        {"text file", Bytes{'5', '5', '\n'}, "ce n'est pas un fichier de parcours"},
        {"wrong marker", patched(good, 3, 'X'), "ce n'est pas un fichier de parcours"},
        {"cut header", Bytes(good.begin(), good.begin() + 11), "en-tête est incomplet"},
        {"other version", patched(good, 4, 2), "version 2 du format de fichier"},
        {"array of other elements", patched(good, 6, 3), "pas un tableau d'octets à une dimension"},
        {"two dimensions", patched(good, 7, 2), "pas un tableau d'octets à une dimension"},
        {"length past the end", patched(good, 8, good[8] + 1),
         "781 octets de contenu annoncés, 780"},
        {"huge length", patched(patched(good, 11, 0xFF), 10, 0xFF), "dépasse la limite"},
        {"length just over the cap", wrap(Bytes(kMaxTourImageBytes + 1, 0)), "dépasse la limite"},
        {"image of another kind", patched(good, 12, 'Q'), "n'est pas un sac de propriétés"},
        {"unknown type tag", patched(good, 12 + 10 + 8, 9), "entrée 1 : type de valeur 9 inconnu"},
        {"image longer than its entries", patched(good, 18, 67), "octets en trop"},
        {"square of the wrong type", bag_of([&](ImageBuilder& ib) {
             // The wrong entry comes first and 63 good ones follow, so the total is still 64 and
             // only the type can be at fault.
             ib.real("caseNB", 1);
             all_squares(ib, 63);
             stats(ib);
         }),
         "l'entrée « caseNB » n° 1 est de type « réel » au lieu du type « entier 16 bits »"},
        {"counter of the wrong type", bag_of([&](ImageBuilder& ib) {
             all_squares(ib, 64);
             ib.date("sp_time", 0).str("sp_av", "1").real("sp_rec", 1).str("sp_obj", "55");
         }),
         "l'entrée « sp_av » est de type « texte » au lieu du type « réel »"},
        {"time as a plain number", bag_of([&](ImageBuilder& ib) {
             // A date and a real both take eight bytes and differ only in their tag, so the reader
             // has to compare tags and not just sizes.
             all_squares(ib, 64);
             ib.real("sp_time", 0).real("sp_av", 1).real("sp_rec", 1).str("sp_obj", "55");
         }),
         "l'entrée « sp_time » est de type « réel » au lieu du type « date »"},
        {"missing objective", without_last_entry(6 + 2 + 1 + 4 + 2),
         "il manque l'entrée « sp_obj »"},
        {"63 squares", bag_of([&](ImageBuilder& ib) {
             all_squares(ib, 63);
             stats(ib);
         }),
         "il manque des cases : 63 entrées « caseNB » au lieu de 64"},
        {"65 squares", bag_of([&](ImageBuilder& ib) {
             all_squares(ib, 65);
             stats(ib);
         }),
         "l'entrée « caseNB » est en trop"},
        {"unknown entry", image_with([](ImageBuilder& ib) { ib.str("sp_extra\n", "x"); }),
         "entrée inattendue « sp_extra\\012 »"},
        {"objective not UTF-8", bag_of([&](ImageBuilder& ib) {
             // 0xC0 cannot occur in UTF-8. The objective is entry 68 because the 64 squares and
             // three figures come before it.
             all_squares(ib, 64);
             ib.date("sp_time", 0).real("sp_av", 1).real("sp_rec", 1).str("sp_obj", "5\xC0");
         }),
         "entrée 68 : texte qui n'est pas en UTF-8 valide"},
        {"time not finite", bag_of([&](ImageBuilder& ib) {
             // Infinity is a well-formed eight-byte date, so the layout passes and the check of
             // the value has to refuse it.
             all_squares(ib, 64);
             ib.date("sp_time", std::numeric_limits<double>::infinity());
             ib.real("sp_av", 1).real("sp_rec", 1).str("sp_obj", "55");
         }),
         "le temps (« sp_time ») n'est pas un nombre fini"},
        {"counter NaN", bag_of([&](ImageBuilder& ib) {
             all_squares(ib, 64);
             ib.date("sp_time", 0).real("sp_av", std::numeric_limits<double>::quiet_NaN());
             ib.real("sp_rec", 1).str("sp_obj", "55");
         }),
         "le nombre d'avances (« sp_av ») n'est pas un nombre fini positif ou nul"},
        {"negative counter", bag_of([&](ImageBuilder& ib) {
             all_squares(ib, 64);
             ib.date("sp_time", 0).real("sp_av", 1).real("sp_rec", -1).str("sp_obj", "55");
         }),
         "le nombre de reculs (« sp_rec »)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so that the single message and the untouched board belong to
        // this file alone.
        form = test_support::loaded_form({});
        const std::string name = open(c.bytes);
        ASSERT_EQ(form->file_errors.size(), 1u);
        const std::string& msg = form->file_errors[0];
        // rfind from position 0 finds the text only at the very start, so this checks a prefix.
        // The reasons in the table are fragments, hence the plain search on the next line.
        EXPECT_EQ(msg.rfind("Impossible d'ouvrir le fichier « " + name + " » : ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
        expect_nothing_replayed();
    }
}

TEST_F(OpenTest, FilesThatCannotBeReadAreReported) {
    struct Case {
        std::string name;
        const char* reason;
    };
    write_bytes(dir / "plain", {1, 2, 3});
    // Opening a pipe that has no writer for reading normally blocks, so an opening that did not
    // guard against it would hang here instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const Case cases[] = {
        {dir / "absent.pcv", "le fichier ou son dossier n'existe pas"},
        {dir.path().string(), "c'est un dossier, pas un fichier"},
        {dir / "plain/x.pcv", "un élément du chemin n'est pas un dossier"},
        {dir / "pipe", "ce n'est pas un fichier ordinaire"},
    };
    for (const Case& c : cases) {
        form = test_support::loaded_form({});
        form->next_file_name = c.name;
        f_open_click(form->logic());
        ASSERT_EQ(form->file_errors.size(), 1u) << c.name;
        EXPECT_EQ(form->file_errors[0],
                  "Impossible d'ouvrir le fichier « " + c.name + " » : " + c.reason + ".");
        expect_nothing_replayed();
    }
}

TEST_F(OpenTest, ObjectiveIsReadAsProgressionReadsTheBox) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // The number at the start is taken and the text after it ignored. Halves go to the even
    // neighbour, 12.5 to 12 and 13.5 to 14, and what lies outside 16 bits stops at -32768 or
    // 32767, even when the number overflows a double.
    const Case cases[] = {{"", "0"},
                          {"55", "55"},
                          {"abc", "0"},
                          {"12.5", "12"},
                          {"13.5", "14"},
                          {" 7 cases", "7"},
                          {"99999", "32767"},
                          {"-1e9", "-32768"},
                          {"1e999", "32767"},
                          {"-0", "0"},
                          {"40 \xE2\x9C\x93", "40"}};
    for (const Case& c : cases) {
        TourRecord r = sample_tour();
        r.stats.objectif = c.text;
        form = test_support::loaded_form({});
        open(encode_tour_file(r).value());
        EXPECT_TRUE(form->file_errors.empty()) << c.text;
        EXPECT_EQ(form->text(TextBox::Target), c.shown) << c.text;
        // The objective only shows: the whole tour is drawn whatever it says.
        EXPECT_EQ(form->square(13).caption, "10") << c.text;
    }
}

TEST_F(OpenTest, StepNumbersOutsideOneToSixtyFourAreKeptButNotDrawn) {
    TourRecord r = sample_tour();
    // One value below the range, one just above it and the largest a 16-bit entry can hold. The
    // file is still accepted: these steps are left out of the drawing and not treated as faults.
    r.squares[0] = -77;
    r.squares[1] = 65;
    r.squares[2] = 32767;
    // Square 3 held step 9 in the sample, so now no square has step 9 and two have step 10. Both
    // of those have to be drawn, and the gap must not stop the replay.
    r.squares[3] = 10;  // a second square with step 10
    open(encode_tour_file(r).value());
    ASSERT_TRUE(form->file_errors.empty());
    EXPECT_EQ(form->square(0).caption, "");
    EXPECT_EQ(form->square(1).caption, "");
    EXPECT_EQ(form->square(2).caption, "");
    EXPECT_EQ(form->square(3).caption, "10");
    EXPECT_EQ(form->square(13).caption, "10");
    // Still one pause for each of the 64, whether a step has no square, one or two.
    EXPECT_EQ(form->pauses().size(), 64u);
}
