// SPDX-License-Identifier: MIT
// The command under real signals and on a real terminal: two signals at
// once are one, SIGTERM and SIGHUP stop a run as Ctrl-C does, a signal the
// command was started with ignored stays ignored, no temporary file
// outlives a signal or the file size limit, the progress line fits the
// terminal's width as it changes and leaves nothing behind, and a pipe that
// nobody reads fails the report alone.

#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli_child.h"
#include "terminal_screen.h"
#include "tourfile/json_check.h"
#include "tourfile/tour_fixture.h"

using cli_test::Child;
using cli_test::ChildSetup;
using cli_test::long_run;
using tour_test::JsonCheck;
using tour_test::TempDir;

namespace {

constexpr auto kLimit = std::chrono::seconds(60);

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What a shell line writes to standard output, and its status.
std::pair<int, std::string> shell(std::string line) {
    for (auto at = line.find("BIN"); at != std::string::npos; at = line.find("BIN"))
        line.replace(at, 3, PARCOURS_CLI_PATH);
    FILE* p = popen(line.c_str(), "r");
    if (p == nullptr) return {-1, ""};
    std::string out;
    std::array<char, 4096> buf{};
    for (std::size_t got; (got = fread(buf.data(), 1, buf.size(), p)) > 0;)
        out.append(buf.data(), got);
    const int rc = pclose(p);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

// Standard error on a terminal of that width, in that environment.
ChildSetup on_terminal(unsigned short columns, std::vector<std::string> environment) {
    ChildSetup setup;
    setup.error_on_terminal = true;
    setup.columns = columns;
    setup.environment = std::move(environment);
    return setup;
}

bool has_temporary(const TempDir& dir) {
    for (const std::string& name : dir.listing())
        if (name.find(".tmp.") != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(CliSignals, TwoSignalsAtOnceAreOne) {
    // timeout signals the command, then its process group: two SIGINTs at
    // once, and the report must come all the same, every time.
    for (int k = 0; k < 6; ++k) {
        const auto [status, out] = shell(
            "timeout -s INT 0.5 BIN --start h8 --target 64 --detection off --ordering off "
            "--json 2>/dev/null");
        EXPECT_EQ(status, 124) << "timeout's status once it had to signal";
        EXPECT_TRUE(JsonCheck::whole(out)) << k << ": " << out;
        EXPECT_NE(out.find("\"stopped\":true,"), std::string::npos) << out;
    }
    // And so for two SIGTERMs sent back to back.
    Child child(long_run({"--json"}), false);
    ASSERT_TRUE(child.wait_until_catching(SIGTERM, kLimit));
    child.signal(SIGTERM);
    child.signal(SIGTERM);
    EXPECT_EQ(child.finish(kLimit), 143);
    EXPECT_TRUE(JsonCheck::whole(child.out())) << child.out();
    EXPECT_EQ(child.err(), "parcours-cli: stopped by SIGTERM: what the run had reached is shown\n");
}

TEST(CliSignals, ASignalASecondAfterTheFirstEndsTheCommandAtOnce) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds signals back and hands them to the program's
    // handlers itself, later: the times between them are not the ones sent.
    GTEST_SKIP() << "signal timing under ThreadSanitizer";
#endif
    // The report of a target of 120 000 characters outgrows the pipe, which
    // the test does not read: the command winds down for as long as it likes.
    Child child(long_run({"--target", "64" + std::string(120000, ' '), "--json"}), false);
    ASSERT_TRUE(child.wait_until_catching(SIGINT, kLimit));
    sleep_ms(200);
    child.signal(SIGINT);
    sleep_ms(300);
    child.signal(SIGINT);  // still the same Ctrl-C
    sleep_ms(300);
    EXPECT_TRUE(child.running());
    sleep_ms(1000);
    child.signal(SIGINT);  // well over a second after the first
    for (int k = 0; k < 100 && child.running(); ++k) sleep_ms(20);
    EXPECT_FALSE(child.running());
    child.finish(kLimit);
    EXPECT_EQ(child.ended_by(), SIGINT);
}

TEST(CliSignals, SigtermAndSighupStopARunAsCtrlCDoes) {
    struct Case {
        int signal;
        int status;
        const char* last_line;
        const char* message;
    };
    const Case cases[] = {
        {SIGINT, 130, "stopped     Ctrl-C\n", "interrupted: what the run had reached is shown"},
        {SIGTERM, 143, "stopped     SIGTERM\n",
         "stopped by SIGTERM: what the run had reached is shown"},
        {SIGHUP, 129, "stopped     SIGHUP\n",
         "stopped by SIGHUP: what the run had reached is shown"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Child child(long_run({"--save", dir / "t.pcv", "--svg", dir / "t.svg"}), false);
        ASSERT_TRUE(child.wait_until_catching(c.signal, kLimit));
        sleep_ms(200);
        child.signal(c.signal);
        EXPECT_EQ(child.finish(kLimit), c.status) << c.message;
        const std::string& out = child.out();
        EXPECT_EQ(out.substr(out.size() - std::string(c.last_line).size()), c.last_line) << out;
        EXPECT_EQ(child.err(), std::string("parcours-cli: ") + c.message + "\n");
        EXPECT_EQ(dir.listing(), (std::vector<std::string>{"t.pcv", "t.svg"}));
        EXPECT_TRUE(pdc::decode_tour_file(tour_test::read_bytes(dir / "t.pcv"))) << c.message;
    }
}

TEST(CliSignals, SigtermStopsASurveyAfterTheLinesItPrinted) {
    // g2 is done in a moment, h8 goes on for minutes.
    Child child(
        {"--start", "g2,h8", "--target", "64", "--detection", "off", "--ordering", "off", "--json"},
        false);
    ASSERT_TRUE(child.wait_until_catching(SIGTERM, kLimit));
    sleep_ms(500);
    child.signal(SIGTERM);
    EXPECT_EQ(child.finish(kLimit), 143);
    EXPECT_EQ(std::count(child.out().begin(), child.out().end(), '\n'), 2) << child.out();
    EXPECT_NE(child.out().find("\"start\":\"h8\""), std::string::npos) << child.out();
    EXPECT_EQ(child.err(),
              "parcours-cli: stopped by SIGTERM in run 2 of 2: the runs up to it are shown\n");
}

TEST(CliSignals, ASignalTheCommandWasStartedWithIgnoredStaysIgnored) {
    // Each one ignored in turn; the next one stops the run.
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (std::size_t k = 0; k < std::size(signals); ++k) {
        ChildSetup setup;
        setup.ignored = {signals[k]};
        Child child(long_run({"--json"}), setup);
        const int next = signals[(k + 1) % std::size(signals)];
        ASSERT_TRUE(child.wait_until_catching(next, kLimit));
        sleep_ms(100);
        child.signal(signals[k]);
        sleep_ms(300);
        EXPECT_TRUE(child.running()) << signals[k];
        child.signal(next);
        EXPECT_EQ(child.finish(kLimit), 128 + next);
        EXPECT_TRUE(JsonCheck::whole(child.out())) << child.out();
    }
}

TEST(CliSignals, NoTemporaryFileOutlivesASignalDuringTheWritesOrTheFileSizeLimit) {
    // Writes of some 120 kB each, signalled at times spread over the life of
    // the command: whenever the signal comes, a file is whole or not there,
    // and no temporary file is left beside it.
    const std::vector<std::string> args = {
        "--target", "5" + std::string(120000, ' '), "--save", "t.pcv", "--svg", "t.svg"};
    auto in = [&args](const TempDir& dir) {
        std::vector<std::string> a = args;
        a[3] = dir / "t.pcv";
        a[5] = dir / "t.svg";
        return a;
    };
    const auto before = std::chrono::steady_clock::now();
    {
        TempDir dir;
        Child child(in(dir), false);
        ASSERT_EQ(child.finish(kLimit), 0) << child.err();
    }
    const auto life = std::chrono::steady_clock::now() - before;
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    constexpr int kTries = 60;
    for (int k = 0; k < kTries; ++k) {
        TempDir dir;
        Child child(in(dir), false);
        std::this_thread::sleep_for(life * k / kTries);
        child.signal(signals[k % 3]);
        child.finish(kLimit);
        EXPECT_FALSE(has_temporary(dir)) << "signalled after " << k << "/" << kTries;
        const bool whole_or_none = !std::filesystem::exists(dir / "t.pcv") ||
                                   pdc::decode_tour_file(tour_test::read_bytes(dir / "t.pcv"));
        EXPECT_TRUE(whole_or_none) << k;
    }

    // Past the file size limit (1 KiB: a sanitizer's runtime writes files of
    // its own as it starts), each write fails with its cause.
    TempDir dir;
    const auto [status, err] =
        shell("(ulimit -f 1; exec BIN --target \"5" + std::string(2000, ' ') + "\" --save '" +
              (dir / "t.pcv") + "' --svg '" + (dir / "t.svg") + "') 2>&1 >/dev/null");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "parcours-cli: cannot write to the file '" + (dir / "t.pcv") +
                       "': the file size limit is exceeded\n"
                       "parcours-cli: cannot write to the file '" +
                       (dir / "t.svg") + "': the file size limit is exceeded\n");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
}

TEST(CliSignals, TheProgressLineFitsTheTerminalAndFollowsItsResizes) {
    Child child(long_run({"--threads", "2"}), on_terminal(40, {"LC_ALL=C"}));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for_error(" tries, ", kLimit)) << child.err();
    child.read_error_for(std::chrono::milliseconds(600));
    const std::size_t narrow_part = child.err().size();
    // The terminal grows (the kernel sends SIGWINCH): the whole line comes.
    child.resize(100);
    ASSERT_TRUE(child.wait_for_error(" threads\033[J", kLimit)) << child.err();
    child.signal(SIGINT);
    EXPECT_EQ(child.finish(kLimit), 130);
    // The lines drawn on 40 columns, each after its carriage return.
    const std::string narrow = child.err().substr(0, narrow_part);
    std::size_t lines = 0;
    for (std::size_t end = narrow.find("\033[J"); end != std::string::npos;
         end = narrow.find("\033[J", end + 1)) {
        const std::size_t at = narrow.rfind('\r', end);
        ASSERT_NE(at, std::string::npos) << narrow;
        ++lines;
        EXPECT_LE(end - at - 1, 39u) << narrow.substr(at + 1, end - at - 1);
    }
    EXPECT_GE(lines, 2u) << narrow;
    EXPECT_EQ(narrow.find('\n'), std::string::npos) << narrow;
}

TEST(CliSignals, TheProgressLineLeavesNothingBehindOnATerminalThatRewrapsIt) {
    // The terminal narrows and widens while the run goes on, and narrows once
    // more as the run is stopped: what a terminal that rewraps its lines
    // shows is the line alone, on one row, and then the message alone.
    Child child(long_run({"--threads", "2"}), on_terminal(80, {"LC_ALL=C"}));
    ASSERT_TRUE(child.started());
    cli_test::TerminalScreen screen(80);
    std::size_t fed = 0;
    auto resize = [&](unsigned short columns) {
        // What was drawn before is shown at the width it was drawn for.
        child.read_error_for(std::chrono::milliseconds(50));
        screen.write(child.err().substr(fed));
        fed = child.err().size();
        child.resize(columns);
        screen.resize(columns);
    };
    ASSERT_TRUE(child.wait_for_error(" threads", kLimit)) << child.err();
    for (const unsigned short columns : {20, 100, 30}) {
        resize(columns);
        child.read_error_for(std::chrono::milliseconds(700));
        screen.write(child.err().substr(fed));
        fed = child.err().size();
        const std::vector<std::string> lines = screen.lines();
        ASSERT_EQ(lines.size(), 1u) << columns << " columns: " << ::testing::PrintToString(lines);
        EXPECT_LT(lines[0].size(), columns) << lines[0];
        EXPECT_EQ(screen.rows(), 1u) << columns << " columns";
    }
    resize(12);
    child.signal(SIGINT);
    EXPECT_EQ(child.finish(kLimit), 130);
    screen.write(child.err().substr(fed));
    EXPECT_EQ(screen.lines(), std::vector<std::string>{
                                  "parcours-cli: interrupted: what the run had reached is shown"});
}

namespace {
bool has_locale(const char* name) {
    const locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (l != static_cast<locale_t>(0)) freelocale(l);
    return l != static_cast<locale_t>(0);
}
}  // namespace

TEST(CliSignals, TheProgressLineSpeaksTheUsersLanguageAndGroupsItsFiguresAlone) {
    if (!has_locale("fr_FR.UTF-8")) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
    Child child(long_run({"--threads", "2", "--json"}),
                on_terminal(100, {"LC_ALL=", "LANGUAGE=", "LANG=fr_FR.UTF-8",
                                  "PARCOURS_LOCALEDIR=" PARCOURS_LOCALE_DIR}));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for_error(" fils", kLimit)) << child.err();
    child.signal(SIGINT);
    EXPECT_EQ(child.finish(kLimit), 130);
    // "avance 1 234 567 000, indice max 63, ...": the narrow no-break space
    // of fr_FR between the figures of the line, and nowhere in the JSON.
    const std::string& err = child.err();
    const std::size_t line = err.find("\ravance ");
    ASSERT_NE(line, std::string::npos) << err;
    EXPECT_NE(err.find("\u202f", line), std::string::npos) << err;
    EXPECT_NE(err.find(", indice max 63, ", line), std::string::npos) << err;
    EXPECT_TRUE(JsonCheck::whole(child.out())) << child.out();
    EXPECT_EQ(child.out().find("\u202f"), std::string::npos) << child.out();
}

TEST(CliSignals, ARunWithACheckpointStoppedByASignalSaysHowToGoOn) {
    TempDir dir;
    // A name a shell would split, quoted as it must be: the line says what
    // to type.
    const std::string name = dir / "b2 'long'.pcvs";
    Child child(long_run({"--checkpoint", name}), false);
    ASSERT_TRUE(child.wait_until_catching(SIGTERM, kLimit));
    sleep_ms(200);
    child.signal(SIGTERM);
    EXPECT_EQ(child.finish(kLimit), 143);
    const std::string quoted = "'" + (dir / "b2 '\\''long'\\''.pcvs") + "'";
    EXPECT_EQ(child.err(),
              "parcours-cli: stopped by SIGTERM: what the run had reached is shown\n"
              "parcours-cli: to go on with the run: parcours-cli --resume " +
                  quoted + "\n");
    // Typed as it is (a limit below the attempts made ends it where it is).
    EXPECT_EQ(shell("BIN --resume " + quoted + " --max-attempts 1 --json >/dev/null").first, 3);

    // A name that would drive the terminal is shown escaped; in French too.
    const std::string odd = dir / "c\033[2J.pcvs";
    const std::string shown = "'" + (dir / "c\\033[2J.pcvs") + "'";
    const auto [status, err] = shell(
        "timeout -s INT 0.5 BIN --start h8 --target 64 --detection off --ordering off "
        "--checkpoint '" +
        odd + "' 2>&1 >/dev/null");
    EXPECT_EQ(status, 124);
    EXPECT_EQ(err,
              "parcours-cli: interrupted: what the run had reached is shown\n"
              "parcours-cli: to go on with the run: parcours-cli --resume " +
                  shown + "\n");
    if (!has_locale("fr_FR.UTF-8")) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
    const auto french = shell(
        "timeout -s INT 0.5 env -u LANGUAGE -u LC_ALL LANG=fr_FR.UTF-8 "
        "PARCOURS_LOCALEDIR=" PARCOURS_LOCALE_DIR
        " BIN --start h8 --target 64 --detection off --ordering off "
        "--checkpoint '" +
        odd + "' 2>&1 >/dev/null");
    EXPECT_EQ(french.second,
              "parcours-cli: interrompu : voici ce que la recherche avait atteint\n"
              "parcours-cli: pour reprendre la recherche : parcours-cli --resume " +
                  shown + "\n");
}

TEST(CliSignals, ThePipeNobodyReadsIsAFailureAndTheFilesAreWrittenWhole) {
    // Whether or not the command was started with SIGPIPE ignored.
    const std::string kTold =
        "parcours-cli: cannot write to standard output: nothing reads the other end of the pipe\n";
    struct Case {
        std::vector<std::string> report;
        bool survey;
    };
    const Case cases[] = {
        {{"--json"}, true}, {{"--csv"}, true}, {{}, true}, {{"--json"}, false}, {{}, false},
    };
    for (const bool inherited_ignored : {false, true}) {
        for (const Case& c : cases) {
            TempDir dir;
            std::vector<std::string> args;
            if (c.survey)
                args = {"--start",        "all", "--target",  "64",
                        "--max-attempts", "1e5", "--heatmap", dir / "hm.svg"};
            else
                args = {"--start", "c2",          "--target", "64",
                        "--svg",   dir / "t.svg", "--save",   dir / "t.pcv"};
            args.insert(args.end(), c.report.begin(), c.report.end());
            ChildSetup setup;
            setup.output_unread = true;
            if (inherited_ignored) setup.ignored = {SIGPIPE};
            Child child(args, setup);
            ASSERT_TRUE(child.started());
            const std::string what = args[1] + (c.report.empty() ? "" : " " + c.report[0]) +
                                     (inherited_ignored ? ", ignored" : "");
            EXPECT_EQ(child.finish(kLimit), 1) << what;
            EXPECT_EQ(child.ended_by(), 0) << what;
            EXPECT_EQ(child.err(), kTold) << what;
            const std::string picture = c.survey ? "hm.svg" : "t.svg";
            const auto bytes = tour_test::read_bytes(dir / picture);
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()).ends_with("</svg>\n")) << what;
            if (c.survey) {
                EXPECT_EQ(dir.listing(), std::vector<std::string>{"hm.svg"}) << what;
            } else {
                EXPECT_EQ(dir.listing(), (std::vector<std::string>{"t.pcv", "t.svg"})) << what;
                EXPECT_TRUE(pdc::decode_tour_file(tour_test::read_bytes(dir / "t.pcv"))) << what;
            }
        }
    }
}
