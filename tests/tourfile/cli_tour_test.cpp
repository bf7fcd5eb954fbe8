// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/messages/messages.h"
#include "cli/outputs/report.h"
#include "cli/run/cli_run.h"
#include "cli_locale.h"
#include "form/convert.h"
#include "json_check.h"
#include "test_support.h"
#include "tour_fixture.h"
#include "tourfile/tour_file.h"
#include "ui/file_messages.h"
#include "ui/tour_actions.h"

using namespace pdc;
using namespace tour_test;

namespace {
// What one in-process run of the command leaves behind. The two streams are kept apart because
// several tests check that one of them is empty while the other holds the text.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the command on string streams, through the overload of run() without an input stream. A
// test that feeds standard input or sets an interrupt flag calls run() itself with the longer
// argument lists.
Outcome command(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = pdc::cli::run(args, out, err);
    return {status, out.str(), err.str()};
}
}  // namespace

// The command and the window do the same search, and each result is then checked through the other
// side. The start is c2 in the command's words and 10 in the form's: squares count from a1 = 0
// along the rows, so c2 is 1 * 8 + 2 = 10.
TEST(CliTour, SaveWritesTheFileOfTheWindowAndItOpensThere) {
    TempDir dir;
    const std::string by_cli = dir / "cli.pcv";
    const Outcome o = command({"--start", "c2", "--target", "40", "--save", by_cli, "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("\"indice_max\":40"), std::string::npos);

    // The same run in a headless window, saved with "Enregistrer sous".
    auto window = test_support::run_form({.start = 10, .target = "40"});
    // The name has to be in place before the click, which saves under it without asking anyone.
    window->next_file_name = dir / "window.pcv";
    f_save_as_click(window->logic());
    // Byte for byte the same file, once the one value that differs between
    // two runs, the elapsed time of the clock, is made the same.
    const Bytes cli_bytes = read_bytes(by_cli);
    const auto from_cli = decode_tour_file(cli_bytes);
    ASSERT_TRUE(from_cli) << from_cli.error();
    TourRecord expected = decode_tour_file(read_bytes(dir / "window.pcv")).value();
    expected.stats.temps = from_cli->stats.temps;
    // The left side is the raw content of the file the command wrote; the right side is the
    // window's record encoded again with the command's time. Comparing bytes and not records makes
    // a difference in layout count as well.
    EXPECT_EQ(cli_bytes, encode_tour_file(expected).value());

    auto viewer = test_support::loaded_form({});
    viewer->next_file_name = by_cli;
    f_open_click(viewer->logic());
    ASSERT_TRUE(viewer->file_errors.empty());
    // Opening has to restore the whole board, so the captions of all 64 squares are compared with
    // those of the window that made its own run.
    for (int n = 0; n < 64; ++n) EXPECT_EQ(viewer->square(n).caption, window->square(n).caption);
    EXPECT_EQ(viewer->text(TextBox::Forward), to_text_double(window->logic().state().avance));
    EXPECT_EQ(viewer->text(TextBox::Back), to_text_double(window->logic().state().recule));
    EXPECT_EQ(viewer->text(TextBox::Target), "40");
}

TEST(CliTour, OpenPrintsWhatTheWindowSaved) {
    TempDir dir;
    auto window =
        test_support::run_form({.start = 0, .target = "10", .detection = false, .ordering = false});
    // The time is stored in days: 1.5 / 24 = 0.0625 day, which is 5400 seconds and prints as
    // 01:30:00. Both values are changed before the save, so they travel through the file.
    window->logic().mutable_state().run_stats.temps = 1.5 / 24.0;  // so that the time shows
    // The quotes have to be escaped in the JSON and stay plain in the text report, while the three
    // bytes of the check mark pass unchanged through both.
    window->logic().mutable_state().run_stats.objectif = "10 \"cases\" \xE2\x9C\x93";
    window->next_file_name = dir / "a1.pcv";
    f_save_as_click(window->logic());

    const Outcome json = command({"--open", dir / "a1.pcv", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // The board lists the squares from a1 along row 1, then row 2 and so on, each with its step or
    // 0 when not visited. The 2 at index 10 is therefore c2, the second entry of the path. Ten
    // steps make 9 moves forward, since the first square is placed without a move.
    EXPECT_EQ(json.out,
              "{\"version\":\"" PARCOURS_VERSION
              "\",\"target\":10,"
              "\"objectif\":\"10 \\\"cases\\\" \xE2\x9C\x93\",\"avance\":9,\"recule\":0,"
              "\"temps\":\"01:30:00\",\"seconds\":5400.000,"
              "\"board\":[1,0,9,6,3,0,0,0,10,7,2,0,0,0,4,0,0,0,0,8,5,0,0,0,0,0,0,0,0,0,0,0,0,0,"
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
              "\"path\":[\"a1\",\"c2\",\"e1\",\"g2\",\"e3\",\"d1\",\"b2\",\"d3\",\"c1\",\"a2\"],"
              "\"closed\":false}\n");

    const Outcome text = command({"--open", dir / "a1.pcv"});
    ASSERT_EQ(text.status, 0);
    // Position 0 means that nothing is printed before the column letters. The text board starts
    // with row 8, the reverse of the JSON order, so row 1 with its 1, 9, 6 and 3 is the last line
    // of squares.
    EXPECT_EQ(text.out.find("     A   B   C   D   E   F   G   H\n 8 "), 0u) << text.out;
    EXPECT_NE(text.out.find("\n 1    1       9   6   3            \n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\ntemps       01:30:00\navance      9\nrecule      0\n"
                            "objectif    10 \"cases\" \xE2\x9C\x93\n"),
              std::string::npos)
        << text.out;
}

TEST(CliTour, FilesThatCannotBeReadOrWrittenGiveStatusOne) {
    TempDir dir;
    write_bytes(dir / "junk.pcv", {'P', 'C', 'V', 'T', 9});
    const std::string missing = dir / "missing.pcv";
    // The element type of the list is deduced from the first pair, which is why only that one
    // spells it out; the two others are bare braces.
    for (const auto& [name, reason] :
         {std::pair<std::string, std::string>{missing, "no such file or folder"},
          {dir / "junk.pcv", "the file is truncated: its header is incomplete (5 bytes of 12)"},
          {dir.path().string(), "it is a folder, not a file"}}) {
        const Outcome o = command({"--open", name, "--json"});
        EXPECT_EQ(o.status, 1);
        // Even with --json nothing goes to standard output, so a program reading it gets no
        // half-made object.
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "parcours-cli: cannot read the file '" + name + "': " + reason + "\n");
    }

    // A failed save still prints the run; status 1 wins over a stopped run's 3.
    ASSERT_TRUE(fs::create_directory(dir / "taken.pcv"));
    // Without an extra option the run goes through to 64; with five attempts it is cut short. Both
    // then fail to save because a folder already has the name, and both must end with the same
    // status and message.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--max-attempts", "5"}}) {
        std::vector<std::string> args{"--target", "64", "--save", dir / "taken.pcv"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome o = command(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.out.find("indice max"), std::string::npos);
        EXPECT_EQ(o.err, "parcours-cli: cannot write to the file '" + (dir / "taken.pcv") +
                             "': it is a folder, not a file\n");
    }
}

// The test creates no x.pcv. Status 2 shows that the arguments themselves are refused; status 1
// would mean that the command had gone on to read the file.
TEST(CliTour, OpenTakesNoSearchOption) {
    for (const char* option : {"--start", "--target", "--detection", "--max-attempts"}) {
        const Outcome o = command({"--open", "x.pcv", option, "1"});
        EXPECT_EQ(o.status, 2) << option;
        EXPECT_NE(o.err.find(option), std::string::npos) << o.err;
    }
    EXPECT_EQ(command({"--open", "x.pcv", "--save", "y.pcv"}).status, 2);
}

TEST(CliTour, ToursGoThroughAPipeByteForByte) {
    // --save -: the tour file alone on standard output, the report on stderr.
    const Outcome saved = command({"--start", "c2", "--target", "30", "--save", "-"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.err.find("indice max  30"), std::string::npos) << saved.err;
    // Decoding and encoding again must give back exactly what was on standard output. A single
    // line of the report mixed into it would break this equality.
    const Bytes bytes(saved.out.begin(), saved.out.end());
    const auto tour = decode_tour_file(bytes);
    ASSERT_TRUE(tour) << tour.error();
    const auto again = encode_tour_file(*tour);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, bytes) << "nothing but the file";

    TempDir dir;
    ASSERT_EQ(command({"--start", "c2", "--target", "30", "--save", dir / "c2.pcv"}).status, 0);
    const Outcome from_file = command({"--open", dir / "c2.pcv", "--json"});
    // --open -: the same tour read from standard input.
    std::istringstream in(saved.out);
    std::ostringstream out, err;
    ASSERT_EQ(pdc::cli::run({"--open", "-", "--json"}, in, out, err), 0) << err.str();
    // The file and the piped tour come from two separate runs, whose elapsed times may differ. The
    // time is printed before the board, so comparing from "board" onwards leaves it out and still
    // covers the board, the path and the closed flag. If the key were absent, substr() would throw
    // and the test would fail.
    EXPECT_EQ(out.str().substr(out.str().find("\"board\"")),
              from_file.out.substr(from_file.out.find("\"board\"")));

    // These ten bytes are fewer than the 12 of a header, yet the expected message is not the one
    // about a truncated file, which the five bytes beginning with PCVT get in an earlier test. The
    // opening letters are thus judged before the length.
    std::istringstream junk("not a tour");
    std::ostringstream none, why;
    EXPECT_EQ(pdc::cli::run({"--open", "-"}, junk, none, why), 1);
    EXPECT_EQ(why.str(), "parcours-cli: cannot read standard input: not a tour file\n");
}

TEST(CliTour, RunAndOpenShareTheirKeysAndPictures) {
    TempDir dir;
    const Outcome ran = command({"--start", "e4", "--target", "64", "--json", "--save",
                                 dir / "e4.pcv", "--svg", dir / "run.svg", "--gradient"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Outcome opened =
        command({"--open", dir / "e4.pcv", "--json", "--svg", dir / "open.svg", "--gradient"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    // Collects the keys in the order they are printed. Each key ends at a quote followed by a
    // colon, and the search backwards from there finds its opening quote. In {"target":10 the
    // closing quote is at 8 and the opening one at 1, which gives the 6 characters from 2. It
    // relies on no string value containing a quote and a colon side by side.
    auto keys = [](const std::string& json) {
        std::vector<std::string> k;
        for (std::size_t at = json.find("\":"); at != std::string::npos;
             at = json.find("\":", at + 1))
            k.push_back(json.substr(json.rfind('"', at - 1) + 1, at - json.rfind('"', at - 1) - 1));
        return k;
    };
    const std::vector<std::string> shared = {"version", "target",  "objectif", "avance", "recule",
                                             "temps",   "seconds", "board",    "path",   "closed"};
    // The output of --open must have exactly these keys in this order. The run may print more,
    // such as indice_max, so for it each key only has to be present.
    EXPECT_EQ(keys(opened.out), shared);
    for (const std::string& k : shared)
        EXPECT_NE(ran.out.find("\"" + k + "\":"), std::string::npos) << k;
    // Members that mean the same hold the same values.
    for (const char* k : {"\"target\"", "\"avance\"", "\"recule\"", "\"board\"", "\"closed\""}) {
        // Cuts from the key to the next comma or closing bracket. When neither follows, as for a
        // last member "closed", the end is npos and substr() takes the rest of the text, so the
        // closing brace and newline are compared too.
        auto member = [k](const std::string& json) {
            const auto at = json.find(k);
            return json.substr(at, json.find_first_of(",]", at) - at);
        };
        EXPECT_EQ(member(ran.out), member(opened.out)) << k;
    }
    // The window shows the same board after the run and after "Ouvrir".
    EXPECT_EQ(read_bytes(dir / "run.svg"), read_bytes(dir / "open.svg"));
}

namespace {
// Two full tours from a1, written row 8 first as the board is printed, each
// built and checked by hand. In the first, step 64 stands on c2, a knight's
// move from a1 (two columns, one row): the tour is closed. In the second,
// step 64 stands on a6, five rows above a1: the tour is open.
constexpr std::array<int, 64> kClosedTour = {
    52, 7,  34, 29, 50, 9,  36, 27,  //
    33, 30, 51, 8,  35, 28, 49, 10,  //
    6,  53, 32, 57, 48, 45, 26, 37,  //
    31, 58, 21, 54, 61, 56, 11, 46,  //
    20, 5,  62, 59, 44, 47, 38, 25,  //
    63, 2,  43, 22, 55, 60, 15, 12,  //
    4,  19, 64, 41, 14, 17, 24, 39,  //
    1,  42, 3,  18, 23, 40, 13, 16,  //
};
// Since row 8 comes first, the square at a row and column counted from 0 is at index (7 - row) * 8
// + column: a1 is at 56, where the 1 stands, and a6 at (7 - 5) * 8 = 16, where the 64 stands.
constexpr std::array<int, 64> kOpenTour = {
    16, 63, 12, 25, 40, 37, 10, 27,  //
    13, 24, 15, 62, 11, 26, 39, 36,  //
    64, 17, 58, 41, 38, 55, 28, 9,   //
    23, 14, 61, 56, 59, 42, 35, 50,  //
    18, 57, 22, 43, 54, 49, 8,  29,  //
    3,  44, 47, 60, 21, 32, 51, 34,  //
    46, 19, 2,  5,  48, 53, 30, 7,   //
    1,  4,  45, 20, 31, 6,  33, 52,  //
};
}  // namespace

TEST(CliTour, FullToursOpenAsClosedOrOpen) {
    TempDir dir;
    // The table is held by reference, which is sound because both tables last as long as the
    // program. The text in path_end includes the closing bracket of the array, so it matches only
    // when that square is the last of the path.
    struct Case {
        const char* name;
        const std::array<int, 64>& rows;
        const char* path_end;
        bool closed;
    };
    for (const Case& c : {Case{"closed.pcv", kClosedTour, "\"c2\"],", true},
                          Case{"open.pcv", kOpenTour, "\"a6\"],", false}}) {
        TourRecord tour;
        // One element more than there are squares, so that steps 1 to 64 are used as indices
        // directly; element 0 is not used.
        std::array<int, 65> square_of_step{};
        for (std::size_t row = 0; row < 8; ++row) {
            for (std::size_t column = 0; column < 8; ++column) {
                // Turns the printed order, row 8 first, into the order of the record, row 1 first.
                // For row 0 and column 0 it reads index 56 and fills square 0, which is a1.
                const int step = c.rows[(7 - row) * 8 + column];
                tour.squares[row * 8 + column] = static_cast<std::int16_t>(step);
                square_of_step[static_cast<std::size_t>(step)] = static_cast<int>(row * 8 + column);
            }
        }
        // The fixture is a tour: each step a knight's move from the one before.
        for (std::size_t step = 2; step <= 64; ++step)
            ASSERT_TRUE(knight_move(square_of_step[step - 1], square_of_step[step]))
                << c.name << " step " << step;
        // A tour of 64 squares takes 63 moves forward, the first square being only placed.
        tour.stats.av = 63;
        tour.stats.objectif = "64";
        write_bytes(dir / c.name, encode_tour_file(tour).value());

        const Outcome o = command({"--open", dir / c.name, "--json"});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("\"path\":[\"a1\","), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(c.path_end), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(c.closed ? "\"closed\":true}" : "\"closed\":false}"),
                  std::string::npos)
            << c.name << ": " << o.out;
    }
}

TEST(CliTour, AnInterruptedRunStillSavesAndDrawsWhatItReached) {
    TempDir dir;
    // The flag is already set when the run starts, so the test needs neither a signal nor a second
    // thread. The console keeps only its address, so the flag must outlive the call to run().
    const std::atomic<bool> interrupted{true};
    pdc::cli::Console console;
    console.interrupt = &interrupted;
    std::istringstream in;
    std::ostringstream out, err;
    const int status =
        pdc::cli::run({"--start", "h8", "--target", "64", "--detection", "off", "--ordering", "off",
                       "--json", "--save", dir / "h8.pcv", "--svg", dir / "h8.svg"},
                      in, out, err, console);
    // 130 is the shell's usual status for a program ended by Ctrl-C: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(status, 130) << err.str();
    const std::string ran = out.str();
    // Although the flag is set from the start, 8000 moves forward are expected before the run
    // stops. A change in how often the search looks at the flag would change this number, here and
    // in the file opened below.
    EXPECT_NE(ran.find("\"avance\":8000,"), std::string::npos) << ran;

    const Outcome opened = command({"--open", dir / "h8.pcv", "--json", "--svg", dir / "open.svg"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_NE(opened.out.find("\"avance\":8000,"), std::string::npos) << opened.out;
    EXPECT_EQ(opened.out.substr(opened.out.find("\"board\"")), ran.substr(ran.find("\"board\"")));
    EXPECT_EQ(read_bytes(dir / "h8.svg"), read_bytes(dir / "open.svg"));
}

namespace {
// The command's message for one run in a language, and its status.
Outcome command_in(const char* locale, const std::vector<std::string>& args) {
    // The locale belongs to the whole process, and the destructor of this object restores it. It
    // needs a name: an unnamed temporary would be gone before the command ran. The result is built
    // before the destructor runs, so its messages are in the chosen language.
    const MessagesIn language(locale);
    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // an Outcome.
    EXPECT_TRUE(language.ok()) << locale;
    return command(args);
}

// A save that fails: the run is printed, the file is not written, the
// message names the file and the cause; in English and in French.
struct SaveCase {
    // The two texts hold only the cause; expect_save_failures() puts the sentence of each language
    // around it.
    std::string name;
    const char* english;
    const char* french;
};

// Each case runs once per language, so a case must fail the same way twice in a row. Only EXPECT
// checks are used, so the caller's clean-up after this call is still reached when one of them
// fails.
void expect_save_failures(const std::vector<SaveCase>& cases) {
    for (const SaveCase& c : cases) {
        for (const char* locale : {"C", "fr_FR.UTF-8"}) {
            const Outcome o = command_in(locale, {"--target", "20", "--save", c.name});
            EXPECT_EQ(o.status, 1) << c.name;
            EXPECT_NE(o.out.find("indice max  20"), std::string::npos);
            const bool french = locale[0] == 'f';
            const std::string expected =
                french ? "parcours-cli: impossible d'écrire dans le fichier « " + c.name +
                             " » : " + c.french + "\n"
                       : "parcours-cli: cannot write to the file '" + c.name + "': " + c.english +
                             "\n";
            EXPECT_EQ(o.err, expected) << locale;
        }
    }
}
}  // namespace

TEST(CliTour, EverySaveFailureSaysItsCauseInEnglishAndInFrench) {
    TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir / "taken.pcv"));
    // A regular file that a case below uses as if it were a folder in the path.
    write_bytes(dir / "plain", {7});
    write_bytes(dir / "big.pcv", {'o', 'l', 'd'});
    // Failures the file system makes for root too.
    expect_save_failures({
        {dir / "taken.pcv", "it is a folder, not a file", "c'est un dossier, pas un fichier"},
        {dir / "missing/tour.pcv", "no such file or folder",
         "le fichier ou son dossier n'existe pas"},
        {dir / "plain/tour.pcv", "a part of the path is not a folder",
         "un élément du chemin n'est pas un dossier"},
        {"/dev/null", "it is not a regular file", "ce n'est pas un fichier ordinaire"},
        {dir / (std::string(300, 'n') + ".pcv"), "the file name is too long",
         "le nom du fichier est trop long"},
    });
    {
        // A file size limit stops the write half-way.
        const FileSizeLimit limit(100);
        // The limit applies only inside this block. A tour file is longer than 100 bytes: the
        // sample in a later test announces 780 bytes of content after its 12-byte header. The
        // write therefore begins and cannot finish, and the old three bytes must survive it.
        expect_save_failures(
            {{dir / "big.pcv", "the file size limit is exceeded; the existing file was not changed",
              "la taille de fichier permise est dépassée ; le fichier existant n'a "
              "pas été modifié"}});
    }
    EXPECT_EQ(read_bytes(dir / "big.pcv"), (Bytes{'o', 'l', 'd'}));
    // The exact listing also shows that the failed saves left no partial or temporary file behind.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"big.pcv", "plain", "taken.pcv"}));
}

TEST(CliTour, SavesThatPermissionsForbidSayItInEnglishAndInFrench) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir / "read-only"));
    // The old file has to be created before the folder loses its write permission.
    write_bytes(dir / "read-only/old.pcv", {'o', 'l', 'd'});
    ::chmod((dir / "read-only").c_str(), 0555);
    // The folder around this file stays writable, so the system would let a new file be renamed
    // over it. The refusal expected below has to respect the permission bits of the file itself.
    write_bytes(dir / "locked.pcv", {'r', 'o'});
    ::chmod((dir / "locked.pcv").c_str(), 0444);
    // Only the first case lacks the words about the existing file, because nothing stands under
    // that name.
    expect_save_failures({
        {dir / "read-only/new.pcv", "permission denied", "accès refusé (droits insuffisants)"},
        {dir / "read-only/old.pcv", "permission denied; the existing file was not changed",
         "accès refusé (droits insuffisants) ; le fichier existant n'a pas été modifié"},
        {dir / "locked.pcv", "permission denied; the existing file was not changed",
         "accès refusé (droits insuffisants) ; le fichier existant n'a pas été modifié"},
    });
    ::chmod((dir / "read-only").c_str(), 0755);
    // The folder is writable again at this point; without that permission its entries could not be
    // removed.
    EXPECT_EQ(fs::directory_iterator(dir / "read-only")->path().filename(), "old.pcv");
    EXPECT_EQ(read_bytes(dir / "read-only/old.pcv"), (Bytes{'o', 'l', 'd'}));
}

TEST(CliTour, CausesNoTestCanMakeForRealHaveTheirWordsToo) {
    // A full disk, a read-only medium, a broken pipe...: the errors as the
    // file layer and the streams give them, as the command words them.
    struct Case {
        int error;
        const char* english;
        const char* french;
    };
    // Two errors may share one wording, as a full disk and an exhausted quota do. An error without
    // words of its own is given by name and number, one without a known name by number alone, and
    // 0 stands for no reason given. The 18 of EXDEV is its number on Linux.
    const Case cases[] = {
        {ENOSPC, "no space left on the disk", "plus de place sur le disque"},
        {EDQUOT, "no space left on the disk", "plus de place sur le disque"},
        {EROFS, "the medium is read-only", "le support est en lecture seule"},
        {EIO, "input/output error on the medium", "erreur d'entrée-sortie sur le support"},
        {EPIPE, "nothing reads the other end of the pipe",
         "plus rien ne lit à l'autre bout du tube"},
        {EBADF, "it is not open (closed file descriptor)",
         "le descripteur de fichier n'est pas ouvert"},
        {ELOOP, "too many symbolic links in the path", "trop de liens symboliques dans le chemin"},
        {EMFILE, "too many open files", "trop de fichiers ouverts"},
        {0, "the system gave no reason", "le système n'a pas donné de raison"},
        {EXDEV, "system error EXDEV (code 18)", "erreur du système EXDEV (code 18)"},
        {4000, "system error (code 4000)", "erreur du système (code 4000)"},
    };
    for (const Case& c : cases) {
        // The flag is set by hand, since no real save took place, so that every message ends with
        // the words about the existing file.
        FileError e = system_error(FileAction::Write, "t.pcv", c.error);
        e.existing_kept = true;
        {
            // The same error object is worded in both languages, so the language is chosen when
            // the message is made and not when the error is. The inner block restores the locale
            // before the French one is set.
            const MessagesIn english("C");
            EXPECT_EQ(pdc::cli::file_error_message(e), std::string("cannot write to the file "
                                                                   "'t.pcv': ") +
                                                           c.english +
                                                           "; the existing file was not changed");
        }
        const MessagesIn french("fr_FR.UTF-8");
        ASSERT_TRUE(french.ok());
        EXPECT_EQ(pdc::cli::file_error_message(e),
                  std::string("impossible d'écrire dans le fichier « t.pcv » : ") + c.french +
                      " ; le fichier existant n'a pas été modifié");
        // The window says the same.
        EXPECT_EQ(file_error_box_text(e),
                  std::string("Impossible d'enregistrer le fichier « t.pcv » : ") + c.french +
                      " ; le fichier existant n'a pas été modifié.");
    }
}

TEST(CliTour, ADamagedFileSaysWhatIsDamagedInEnglishAndInFrench) {
    TempDir dir;
    const Bytes good = encode_tour_file(sample_tour()).value();
    // Gives a copy of the good file with one byte replaced, so each case has a single cause and
    // the good bytes stay as they are for the next.
    auto changed = [&good](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    ImageBuilder odd_square;
    // One real and 63 integers still make 64 entries of this name. The number of squares is right,
    // and only the type of the first can be complained of.
    odd_square.real("caseNB", 1);
    for (int k = 0; k < 63; ++k) odd_square.int16("caseNB", 0);
    odd_square.date("sp_time", 0).real("sp_av", 1).real("sp_rec", 1).str("sp_obj", "55");
    Bytes long_tail = good;
    // The added byte goes after the 780 bytes of content that follow the 12-byte header. The
    // length in the header is raised to 781 as well, so that the reader gets as far as the entries
    // and finds the byte left over. 780 is 0x30C, so adding 1 to its low byte causes no carry.
    long_tail.insert(long_tail.begin() + 12 + 780, 0);  // one byte more in the image
    long_tail[8] = static_cast<std::uint8_t>(good[8] + 1);
    struct Case {
        Bytes bytes;
        const char* english;
        const char* french;
    };
    // The first case keeps 400 bytes; less the 12 of the header, 388 of the 780 announced remain.
    const Case cases[] = {
        {Bytes(good.begin(), good.begin() + 400),
         "the file is truncated: 780 bytes of content announced, 388 there",
         "le fichier est tronqué : 780 octets de contenu annoncés, 388 présents"},
        {changed(4, 2), "file format version 2 is not supported (version 1 expected)",
         "version 2 du format de fichier non prise en charge (version 1 attendue)"},
        {changed(12 + 10 + 8, 9), "entry 1: unknown value type 9",
         "entrée 1 : type de valeur 9 inconnu"},
        {wrap(odd_square.image()),
         "the entry 'caseNB' number 1 is of type 'float' instead of "
         "'16-bit integer'",
         "l'entrée « caseNB » n° 1 est de type « réel » au lieu du type « entier 16 bits »"},
        {long_tail, "1 byte too many after the last entry",
         "1 octet en trop après la dernière entrée"},
    };
    const std::string name = dir / "damaged.pcv";
    for (const Case& c : cases) {
        write_bytes(name, c.bytes);
        const Outcome english = command_in("C", {"--open", name});
        EXPECT_EQ(english.status, 1);
        EXPECT_EQ(english.err,
                  "parcours-cli: cannot read the file '" + name + "': " + c.english + "\n");
        EXPECT_EQ(
            command_in("fr_FR.UTF-8", {"--open", name}).err,
            "parcours-cli: impossible de lire le fichier « " + name + " » : " + c.french + "\n");
    }
}

TEST(CliTour, WhatAFileHoldsCannotDriveTheTerminal) {
    TempDir dir;
    TourRecord r = sample_tour();
    // The literal is split because a hexadecimal escape takes every hex digit that follows: the 3
    // and 1 of "31m" and the first e of "end" would otherwise be read as part of the byte before
    // them.
    r.stats.objectif =
        "10\x1B[2J\x07\xC2\x9B"
        "31m\xE2\x80\xAE"
        "end";
    write_bytes(dir / "odd.pcv", encode_tour_file(r).value());
    const Outcome text = command({"--open", dir / "odd.pcv"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Each byte of a control character comes out as a backslash and three octal digits: 0x1B is
    // 033, and the two bytes C2 9B of the control U+009B are 302 and 233. The direction override
    // U+202E is treated the same way.
    EXPECT_NE(text.out.find("\nobjectif    10\\033[2J\\007\\302\\23331m\\342\\200\\256end\n"),
              std::string::npos)
        << text.out;
    // Nor what a name holds, in a message.
    const std::string name = dir / "\x1B]0;title\x07.pcv";
    // No such file exists, so the name comes back in the message. The second use of dir only
    // builds the expected text, with the escapes written out.
    EXPECT_EQ(command({"--open", name}).err, "parcours-cli: cannot read the file '" +
                                                 (dir / "\\033]0;title\\007.pcv") +
                                                 "': no such file or folder\n");
}

TEST(CliTour, HugeTimesOpenAsValidJson) {
    TempDir dir;
    // Seconds are days times 86400. For 1e56 the product still fits a double, but for 1.7e308 and
    // the negative limit it overflows to infinity, which JSON cannot spell. The last value is the
    // opposite extreme, close to zero.
    for (const double days : {1e56, 1.7e308, -std::numeric_limits<double>::max(), 1e-300}) {
        TourRecord r = sample_tour();
        r.stats.temps = days;
        write_bytes(dir / "t.pcv", encode_tour_file(r).value());
        const Outcome o = command({"--open", dir / "t.pcv", "--json"});
        ASSERT_EQ(o.status, 0) << days << o.err;
        EXPECT_TRUE(JsonCheck::whole(o.out)) << o.out;
        // The expected number comes from the command's own function, so this line only shows that
        // it is printed under its key; the separate JSON reader above judges its form.
        EXPECT_NE(o.out.find("\"seconds\":" + pdc::cli::seconds_json(days) + ","),
                  std::string::npos);
    }
}

TEST(CliTour, TargetsNoTourFileCanHoldAreRefusedBeforeTheRun) {
    TempDir dir;
    const std::string name = dir / "t.pcv";
    // A target the window keeps as it stands: it begins with a number in range.
    const std::string longest = "5" + std::string(kMaxObjectiveBytes - 1, 'x');
    struct Case {
        std::string target;
        const char* english;
        const char* french;
    };
    // The byte 0xFF occurs in no valid UTF-8 text and is shown in octal as 377. The second target
    // is one byte over the limit, and its message gives the two sizes instead of repeating four
    // million characters.
    const Case cases[] = {
        {"55\xFF",
         "parcours-cli: bad --target '55\\377' (the text is not valid UTF-8); see 'parcours-cli "
         "--help'\n",
         "parcours-cli: --target « 55\\377 » incorrect (le texte n'est pas en UTF-8 valide) ; voir "
         "« parcours-cli --help »\n"},
        {longest + "x",
         "parcours-cli: bad --target of 4193527 bytes (a tour file holds at most 4193526); see "
         "'parcours-cli --help'\n",
         "parcours-cli: --target de 4193527 octets incorrect (un fichier de parcours en contient "
         "4193526 au plus) ; voir « parcours-cli --help »\n"},
    };
    for (const Case& c : cases) {
        const Outcome english = command_in("C", {"--target", c.target, "--save", name});
        EXPECT_EQ(english.status, 2);
        EXPECT_EQ(english.out, "") << "nothing ran";
        EXPECT_EQ(english.err, c.english);
        EXPECT_EQ(command_in("fr_FR.UTF-8", {"--target", c.target, "--save", name}).err, c.french);
    }
    // The refusals came before any file was created under the name given to --save.
    EXPECT_TRUE(dir.listing().empty());
    // The longest one a file holds is taken, saved and opened again.
    ASSERT_EQ(command({"--target", longest, "--save", name}).status, 0);
    const Outcome opened = command({"--open", name, "--json"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    // The text is one 5 and many x, none of which JSON escapes, so the whole target must appear
    // unchanged and at full length.
    EXPECT_NE(opened.out.find("\"objectif\":\"" + longest + "\""), std::string::npos);
}
