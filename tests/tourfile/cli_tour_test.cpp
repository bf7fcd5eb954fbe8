#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_run.h"
#include "form/convert.h"
#include "test_support.h"
#include "tour_fixture.h"
#include "tourfile/tour_file.h"
#include "ui/tour_actions.h"

using namespace pdc;
using namespace tour_test;

namespace {
struct Outcome {
    int status;
    std::string out, err;
};

Outcome command(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = pdc::cli::run(args, out, err);
    return {status, out.str(), err.str()};
}
}  // namespace

TEST(CliTour, SaveWritesTheFileOfTheWindowAndItOpensThere) {
    TempDir dir;
    const std::string by_cli = dir / "cli.pcv";
    const Outcome o = command({"--start", "c2", "--target", "40", "--save", by_cli, "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("\"indice_max\":40"), std::string::npos);

    // The same run in a headless window, saved with "Enregistrer sous".
    auto window = test_support::run_form({.start = 10, .target = "40"});
    window->next_file_name = dir / "window.pcv";
    f_save_as_click(window->engine);
    // Byte for byte the same file, once the one value that differs between
    // two runs, the elapsed time of the clock, is made the same.
    const Bytes cli_bytes = read_bytes(by_cli);
    const TourRead from_cli = decode_tour_file(cli_bytes);
    ASSERT_TRUE(from_cli.tour) << from_cli.error;
    TourRecord expected = decode_tour_file(read_bytes(dir / "window.pcv")).tour.value();
    expected.stats.temps = from_cli.tour->stats.temps;
    EXPECT_EQ(cli_bytes, encode_tour_file(expected).bytes);

    auto viewer = test_support::loaded_form({});
    viewer->next_file_name = by_cli;
    f_open_click(viewer->engine);
    ASSERT_TRUE(viewer->file_errors.empty());
    for (int n = 0; n < 64; ++n) EXPECT_EQ(viewer->square(n).caption, window->square(n).caption);
    EXPECT_EQ(viewer->text(TextBox::Text3), to_text_double(window->engine.avance));
    EXPECT_EQ(viewer->text(TextBox::Text4), to_text_double(window->engine.recule));
    EXPECT_EQ(viewer->text(TextBox::Text2), "40");
}

TEST(CliTour, OpenPrintsWhatTheWindowSaved) {
    TempDir dir;
    auto window =
        test_support::run_form({.start = 0, .target = "10", .detection = false, .ordering = false});
    window->engine.run_stats.temps = 1.5 / 24.0;  // so that the time shows
    window->engine.run_stats.objectif = "10 \"cases\" \xE2\x9C\x93";
    window->next_file_name = dir / "a1.pcv";
    f_save_as_click(window->engine);

    const Outcome json = command({"--open", dir / "a1.pcv", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"board\":[1,0,9,6,3,0,0,0,10,7,2,0,0,0,4,0,0,0,0,8,5,0,0,0,0,0,0,0,0,0,0,0,0,0,"
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"
              "\"path\":[\"a1\",\"c2\",\"e1\",\"g2\",\"e3\",\"d1\",\"b2\",\"d3\",\"c1\",\"a2\"],"
              "\"temps\":\"01:30:00\",\"avance\":9,\"recule\":0,"
              "\"objectif\":\"10 \\\"cases\\\" \xE2\x9C\x93\"}\n");

    const Outcome text = command({"--open", dir / "a1.pcv"});
    ASSERT_EQ(text.status, 0);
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
    for (const auto& [name, reason] :
         {std::pair<std::string, std::string>{missing, "le fichier ou son dossier n'existe pas"},
          {dir / "junk.pcv", "son en-tête est incomplet"}}) {
        const Outcome o = command({"--open", name, "--json"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(
            o.err.rfind("parcours-cli: Impossible d'ouvrir le fichier « " + name + " » : ", 0), 0u)
            << o.err;
        EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
    }

    // A failed save still prints the run; status 1 wins over a stopped run's 3.
    ASSERT_TRUE(fs::create_directory(dir / "taken.pcv"));
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--max-attempts", "5"}}) {
        std::vector<std::string> args{"--target", "64", "--save", dir / "taken.pcv"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome o = command(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.out.find("indice max"), std::string::npos);
        EXPECT_EQ(o.err, "parcours-cli: Impossible d'enregistrer le fichier « " +
                             (dir / "taken.pcv") + " » : c'est un dossier, pas un fichier.\n");
    }
}

TEST(CliTour, OpenTakesNoSearchOption) {
    for (const char* option : {"--start", "--target", "--detection", "--max-attempts"}) {
        const Outcome o = command({"--open", "x.pcv", option, "1"});
        EXPECT_EQ(o.status, 2) << option;
        EXPECT_NE(o.err.find(option), std::string::npos) << o.err;
    }
    EXPECT_EQ(command({"--open", "x.pcv", "--save", "y.pcv"}).status, 2);
}
