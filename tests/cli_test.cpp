// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef PARCOURS_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include "cli/messages/messages.h"
#include "cli/options/cli_options.h"
#include "cli/options/usage.h"
#include "cli/outputs/report.h"
#include "cli/process/progress_line.h"
#include "cli/run/cli_run.h"
#include "cli_call.h"
#include "cli_child.h"
#include "tourfile/cli_locale.h"
#include "tourfile/json_check.h"
#include "tourfile/tour_fixture.h"

using cli_test::call;
using cli_test::Child;
using cli_test::long_run;
using cli_test::Outcome;
using cli_test::without_time;
using pdc::cli::run;
using tour_test::JsonCheck;

namespace {
// Runs a shell command line and returns its status and what it wrote to the
// pipe; "BIN" stands for the built binary.
Outcome shell(std::string line) {
    // The search begins again at the front of the line after each replacement, so a line may hold
    // BIN more than once; the path put in must not itself contain those three letters.
    for (auto at = line.find("BIN"); at != std::string::npos; at = line.find("BIN"))
        line.replace(at, 3, PARCOURS_CLI_PATH);
    // popen hands the line to the shell and catches its standard output alone. A test that wants
    // the messages redirects inside the line: "2>&1 >/dev/null" first points standard error at
    // this pipe and then sends standard output away. The third member of the returned Outcome
    // therefore stays empty, and messages are found in out.
    FILE* p = popen(line.c_str(), "r");
    if (p == nullptr) {
        // The failure is recorded without ending the test, since this helper returns a value and
        // gtest's ASSERT macros need a function that returns void. The status of -1 then fails the
        // caller's own check as well.
        ADD_FAILURE() << "cannot start: " << line;
        return {-1, "", ""};
    }
    std::string out;
    std::array<char, 4096> buf{};
    std::size_t got = 0;
    while ((got = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), got);
    // pclose waits for the shell, so it comes after the output has been read to its end: closing
    // sooner could leave the command writing to a pipe without a reader. The status is that of the
    // shell line, which for a pipeline is the status of its last command.
    const int rc = pclose(p);
    return {WEXITSTATUS(rc), out, ""};
}

// For tests that look at the status and the report but not at the messages, which go to /dev/null
// here. A test that needs the messages calls shell with redirections of its own.
Outcome spawn(const std::string& args) {
    return shell("BIN " + args + " 2>/dev/null");
}

// Tells whether the system has the locale, by switching to it for a moment; it says nothing about
// the message catalogue. Tests use it to skip their French half where the locale is not installed.
bool has_french_locale() {
    // Copied into a string because setlocale returns a pointer to storage that a later call may
    // overwrite, and the next line makes such a call. Without the copy the restoring call could be
    // given the wrong name and leave the tests that follow in another language.
    const std::string saved = std::setlocale(LC_MESSAGES, nullptr);
    const bool ok = std::setlocale(LC_MESSAGES, "fr_FR.UTF-8") != nullptr;
    std::setlocale(LC_MESSAGES, saved.c_str());
    return ok;
}
}  // namespace

// The start is given as "A1" and reported as "a1". Ten squares take nine forward moves, since the
// starting square counts as step 1 without a move; with no dead end on the way "recule" stays 0.
TEST(Cli, JsonOfTheA1RunToTen) {
    const Outcome o = call(
        {"--start", "A1", "--target", "10", "--detection", "off", "--ordering", "off", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    // rfind with position 0 finds the text at the very start or not at all, so this is a test of
    // the beginning. The expected text stops right after "seconds": because that figure differs
    // from run to run.
    EXPECT_EQ(o.out.rfind("{\"version\":\"" PARCOURS_VERSION "\",\"start\":\"a1\",\"target\":10,"
                          "\"objectif\":\"10\",\"detection\":false,\"ordering\":false,"
                          "\"avance\":9,\"recule\":0,\"temps\":\"00:00:00\",\"seconds\":",
                          0),
              0u)
        << o.out;
    // The board is listed from a1 along row 1, then row 2, with 0 for a square not visited. Here
    // a1 is step 1, c1 step 9, d1 step 6 and e1 step 3; the second row starts with a2 at 10, b2 at
    // 7 and c2 at 2, which agrees with the path checked below.
    EXPECT_NE(o.out.find(",\"indice_max\":10,\"stopped\":false,\"board\":[1,0,9,6,3,0,0,0,10,7,2,"),
              std::string::npos)
        << o.out;
    EXPECT_NE(
        o.out.find(
            "\"path\":[\"a1\",\"c2\",\"e1\",\"g2\",\"e3\",\"d1\",\"b2\",\"d3\",\"c1\",\"a2\"]"),
        std::string::npos);
    EXPECT_NE(o.out.find("\"closed\":false}\n"), std::string::npos);
}

TEST(Cli, TextOutputShowsTheBoardAndTheWindowsWords) {
    const Outcome o = call({"--start", "c2", "--target", "3", "--detection=off", "--ordering=off"});
    ASSERT_EQ(o.status, 0);
    // Row 8 first, row 1 last; c2 holds step 1.
    EXPECT_EQ(o.out.find("     A   B   C   D   E   F   G   H\n 8 "), 0u) << o.out;
    // Row 2 with a2 and b2 blank and the 1 under column C. The gap before the figure is part of
    // what is checked, so a change to the width of the cells has to change this text too.
    EXPECT_NE(o.out.find("\n 2            1"), std::string::npos) << o.out;
    for (const char* word : {"temps ", "avance ", "recule ", "indice max "})
        EXPECT_NE(o.out.find(word), std::string::npos) << word;
}

TEST(Cli, TargetsAreReadAsTheWindowReadsThem) {
    struct Case {
        const char* text;
        const char* json;
    };
    // A half goes to the even neighbour: 12.5 becomes 12 while 13.5 becomes 14. A text that is no
    // number reads as 0. All four are accepted with status 0, so an odd target here is a value to
    // be read and not a usage error.
    for (const Case& c : {Case{"12.5", "\"target\":12,"}, Case{"abc", "\"target\":0,"},
                          Case{"100", "\"target\":32,"}, Case{"13.5", "\"target\":14,"}}) {
        const Outcome o = call({"--target", c.text, "--json"});
        EXPECT_EQ(o.status, 0);
        EXPECT_NE(o.out.find(c.json), std::string::npos) << c.text << ": " << o.out;
    }
}

TEST(Cli, FullToursAreReportedClosedOrOpen) {
    // Both options on: from d4 the tour ends on e6, a knight's move from d4
    // (one column, two rows); from c2 it ends on f6, three columns and four
    // rows away.
    struct Case {
        const char* start;
        const char* path_ends;
        bool closed;
    };
    for (const Case& c :
         {Case{"d4", "\"d4\"...\"e6\"", true}, Case{"c2", "\"c2\"...\"f6\"", false}}) {
        // Neither --detection nor --ordering is given, so this run also pins that both are on by
        // default: the two ends of the tour depend on them.
        const Outcome o = call({"--start", c.start, "--target", "64", "--json"});
        ASSERT_EQ(o.status, 0) << c.start;
        EXPECT_NE(o.out.find("\"indice_max\":64,"), std::string::npos) << c.start;
        // The 8 skips the characters of "path":[ and leaves the position on the first opening
        // quote. A square with its quotes is four characters, so the first four and the last four
        // before the bracket are the two ends of the tour, such as "d4" and "e6".
        const auto path = o.out.find("\"path\":[") + 8;
        const auto end = o.out.find(']', path);
        const std::string ends = o.out.substr(path, 4) + "..." + o.out.substr(end - 4, 4);
        EXPECT_EQ(ends, c.path_ends);
        // Sixty-three commas separate sixty-four squares, so the path is a full tour and not just
        // one with the right ends.
        EXPECT_EQ(std::count(o.out.begin() + static_cast<long>(path),
                             o.out.begin() + static_cast<long>(end), ','),
                  63);
        EXPECT_NE(o.out.find(c.closed ? "\"closed\":true}" : "\"closed\":false}"),
                  std::string::npos)
            << c.start;
    }
}

// A run cut short by its limit still writes its report, marked as stopped, and the count of
// forward attempts is exactly the limit. Status 3 sets this apart from a finished run (0) and from
// an interrupted one (130).
TEST(Cli, MaxAttemptsStopsTheRunWithStatus3) {
    const Outcome o = call({"--target", "64", "--detection", "off", "--ordering", "off",
                            "--max-attempts", "5000", "--json"});
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.out.find("\"avance\":5000,"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"stopped\":true,"), std::string::npos) << o.out;
    // A limit the run stays under changes nothing.
    const Outcome under = call({"--target", "20", "--max-attempts", "5e10", "--json"});
    EXPECT_EQ(under.status, 0);
    // The two runs take different times, so the members that hold a time are removed before the
    // texts are compared. Everything else must agree to the byte.
    EXPECT_EQ(without_time(under.out), without_time(call({"--target", "20", "--json"}).out));
}

TEST(Cli, AttemptLimitsAreWholeNumbersInDigitsOrWithAnExponent) {
    using pdc::cli::parse_attempts;
    // What counts is the value once the exponent is applied: 2.50e1 is 25 although its mantissa
    // has decimals, and zero stays zero under an exponent as large as 999. The top value is 2 to
    // the power 53, up to which a double holds each whole number exactly.
    const std::pair<const char*, std::int64_t> good[] = {
        {"0", 0},
        {"5e10", 50000000000},
        {"50000000000", 50000000000},
        {"5E+10", 50000000000},
        {"1.5e3", 1500},
        {"2.50e1", 25},
        {"007", 7},
        {"9007199254740992", 9007199254740992},
        {"0e999", 0},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(parse_attempts(text), value) << text;
    // Refused are signs, spaces, hexadecimal, a missing mantissa or exponent, and values that are
    // not whole: 1.55e1 would be 15.5 and 1e-3 a thousandth. 9007199254740993 is one past the
    // largest value taken, and the huge exponent at the end must be refused without overflowing on
    // the way.
    for (const char* text : {"", "-1", "+5", "1x", "1.5", "1e-3", "1.55e1", "5e", "e5", ".5e1",
                             "0x10", " 5", "9007199254740993", "1e17", "5e99999999999"})
        EXPECT_EQ(parse_attempts(text), std::nullopt) << text;
}

TEST(Cli, MaxAttemptsWrittenOutOrWithAPowerOfTen) {
    struct Case {
        const char* text;
        std::int64_t attempts;
    };
    // The same reading through the whole option parser. A negative exponent is accepted when a
    // whole number is left, as 1200e-2 gives 12, and leading zeros do not matter: 000120 is 120.
    const Case cases[] = {{"50000000000", 50000000000},
                          {"5e10", 50000000000},
                          {"5E+10", 50000000000},
                          {"2.5e3", 2500},
                          {"1.50e1", 15},
                          {"0", 0},
                          {"0e0", 0},
                          {"000120", 120},
                          {"1200e-2", 12},
                          {"9007199254740992", 9007199254740992}};
    for (const Case& c : cases) {
        const auto r = pdc::cli::parse({"--max-attempts", c.text});
        // This must be an ASSERT: the next line reads through r, which holds an error and no
        // options when the parse failed. The text of that error is built only for the failure
        // message.
        ASSERT_TRUE(r) << c.text << ": "
                       << pdc::cli::usage_message(r.error(), pdc::cli::Program::Cli);
        EXPECT_EQ(r->max_attempts, c.attempts) << c.text;
    }
}

TEST(Cli, ThreadsChangeNothingButTheTime) {
    // B1 to 64 without either option: about 8.7 million attempts, long enough
    // for the helper threads to join in.
    auto without_time = [](std::string json) {
        // Each of the two members is cut from its key up to and including the next comma. Neither
        // value has a comma inside it, a time such as "00:00:00" or a plain number of seconds, so
        // nothing of the member after it is lost.
        for (const char* key : {"\"temps\":", "\"seconds\":"}) {
            const auto at = json.find(key);
            if (at != std::string::npos) json.erase(at, json.find(',', at) + 1 - at);
        }
        return json;
    };
    // Adds --json and the thread count to a copy of the arguments, checks the status, and returns
    // the report without its times. Reports from different thread counts can then be compared as
    // whole strings.
    auto with = [&](std::vector<std::string> args, const char* threads, int status) {
        args.insert(args.end(), {"--json", "--threads", threads});
        const Outcome o = call(args);
        EXPECT_EQ(o.status, status) << o.err;
        return without_time(o.out);
    };
    const std::vector<std::string> plain = {"--start",     "b1",  "--target",   "64",
                                            "--detection", "off", "--ordering", "off"};
    const std::string one = with(plain, "1", 0);
    // Pins the exact number of attempts with one thread. The comparison that follows then means
    // that four threads reach the same count, the same board and the same path, and not merely the
    // same final step.
    EXPECT_NE(one.find("\"avance\":8653941,"), std::string::npos) << one;
    EXPECT_EQ(with(plain, "4", 0), one);
    // C2 to 64 with the dead-end test, stopped after five million attempts.
    const std::vector<std::string> limited = {"--start",    "c2",  "--target",       "64",
                                              "--ordering", "off", "--max-attempts", "5e6"};
    // The limit must fall on the same attempt whatever the number of threads: both runs end with
    // status 3, exactly 5000000 attempts and the same board. Helper threads that ran past the
    // limit and were counted would show here.
    const std::string cut = with(limited, "1", 3);
    EXPECT_NE(cut.find("\"avance\":5000000,"), std::string::npos) << cut;
    EXPECT_EQ(with(limited, "4", 3), cut);
}

TEST(Cli, UsageErrorsNameTheArgument) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
        const char* says = nullptr;  // what is wanted instead, when it is checked
    };
    // Each case gives the arguments, the text the message must name and, where it matters, the
    // wording of what was wanted. After "--" an argument is no longer read as an option, so
    // "--json" is refused there as a stray word; an option that takes no value is refused when
    // given one, as in "--json=1".
    const Case cases[] = {
        {{"--start", "i1"}, "i1"},
        {{"--start", "64"}, "64"},
        {{"--start"}, "--start"},
        {{"--detection", "yes"}, "yes"},
        {{"--ordering", "ON"}, "ON"},
        {{"--max-attempts", "-1"}, "-1"},
        {{"--max-attempts", "1.5"}, "1.5"},
        {{"--max-attempts", "1x"}, "1x"},
        {{"--max-attempts", "5.5"}, "5.5"},
        {{"--max-attempts", "1e-1"}, "1e-1"},
        {{"--max-attempts", "5e"}, "5e"},
        {{"--max-attempts", "e5"}, "e5"},
        {{"--max-attempts", "1e19"}, "1e19"},
        {{"--threads", "0"}, "0"},
        {{"--threads", "1025"}, "1025", "(a whole number from 1 to 1024)"},
        {{"--frobnicate"}, "--frobnicate"},
        // parcours-mpi's own option, under either spelling.
        {{"--rank-timeout", "5"}, "--rank-timeout"},
        {{"--rank-timeout=5"}, "--rank-timeout"},
        {{"extra"}, "extra"},
        {{"--", "--json"}, "--json"},
        {{"--json=1"}, "--json"},
        {{"--svg", ""}, "--svg", "bad --svg '' (a file name, or -)"},
        // A list with an empty item says so, whatever the list holds.
        {{"--start", "a1,,b1"}, "a1,,b1", "(an item of the list is empty)"},
        {{"--start", ","}, "--start ','", "(an item of the list is empty)"},
        {{"--start", ""}, "--start ''", "(a1 to h8, 0 to 63, all"},
        {{"--gradient"}, "--gradient"},
        // Standard output carries one thing only.
        {{"--json", "--save", "-"}, "--save -"},
        {{"--svg", "-", "--json"}, "--svg -"},
        {{"--save", "-", "--svg", "-"}, "--svg -"},
        // Checkpoints: a period in whole seconds, a file that is a file, and
        // a resumed run that takes its options from its checkpoint.
        {{"--checkpoint", "c", "--checkpoint-every", "0"}, "0"},
        {{"--checkpoint", "c", "--checkpoint-every", "1.5"}, "1.5"},
        {{"--checkpoint", "c", "--checkpoint-every", "31536001"}, "31536001"},
        {{"--checkpoint-every", "5"}, "--checkpoint-every"},
        {{"--checkpoint", "-"}, "--checkpoint"},
        // Neither takes "-", and neither is told it may.
        {{"--checkpoint", ""}, "--checkpoint", "bad --checkpoint '' (a file name);"},
        {{"--resume", ""}, "--resume", "bad --resume '' (a file name);"},
        {{"--resume", "c", "--start", "b1"}, "--start"},
        {{"--resume", "c", "--target=40"}, "--target"},
        {{"--resume", "c", "--checkpoint", "d"}, "--checkpoint"},
        {{"--open", "t.pcv", "--checkpoint", "c"}, "--checkpoint"},
        {{"--open", "t.pcv", "--resume", "c"}, "--resume"},
        // A checkpoint keeps one run.
        {{"--start", "all", "--checkpoint", "c"},
         "--checkpoint",
         "--checkpoint is for a single run and cannot be combined with --start all"},
        {{"--resume", "c", "--heatmap", "h.svg"},
         "--resume",
         "--resume is for a single run and cannot be combined with --heatmap"},
    };
    for (const Case& c : cases) {
        const Outcome o = call(c.args);
        EXPECT_EQ(o.status, 2) << c.named;
        EXPECT_TRUE(o.out.empty());
        EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
        // The first newline is the last character, so the message is one line and is ended. A
        // message without a newline fails too, since find then returns npos.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        if (c.says) {
            EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        }
    }
    // What a resumed run may be given again.
    EXPECT_TRUE(pdc::cli::parse({"--resume", "c", "--threads", "2", "--json", "--save", "s",
                                 "--svg", "v", "--gradient", "--quiet", "--max-attempts", "5",
                                 "--checkpoint-every", "5", "-h", "--version"}));
    // "--" alone ends the options and changes nothing.
    EXPECT_EQ(call({"--target", "5", "--json", "--"}).status, 0);
}

TEST(Cli, StandardOutputIsAnOutputThatNoOtherMayName) {
    tour_test::TempDir dir;
    const std::string out = dir / "out";
    // Known contents, so that the test can tell whether a refused command had already emptied or
    // written the file before it noticed the conflict.
    tour_test::write_bytes(out, {'k', 'e', 'p', 't'});
    // A second name for the same file. The check has to compare the files and not their names,
    // while the message still shows the name the user gave.
    std::filesystem::create_symlink(out, dir / "link");
    // Opened without truncation, as the contents must survive to the end of the test. The
    // descriptor is needed just long enough to find out which file it stands for; what
    // open_file_of returns is used after it is closed.
    const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    pdc::cli::Console console;
    const auto to_out = pdc::cli::open_file_of(fd);
    ::close(fd);
    // Tells the call which file its standard output would be. The tests can then try the conflicts
    // within this process, without redirecting its real standard output.
    console.standard_output = to_out;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string file = "the file '" + out + "'";
    const Case cases[] = {
        {{"--json", "--save", out}, "--save would write " + file + ", where standard output goes"},
        {{"--svg", dir / "link"},
         "--svg would write the file '" + (dir / "link") + "', where standard output goes"},
        {{"--json", "--heatmap", out},
         "--heatmap would write " + file + ", where standard output goes"},
        {{"--checkpoint", out},
         "--checkpoint would write " + file + ", where standard output goes"},
        {{"--resume", out, "--json"},
         "standard output would overwrite " + file + ", which --resume reads"},
        {{"--open", out}, "standard output would overwrite " + file + ", which --open reads"},
    };
    // Two kinds of conflict, both with status 2: an output option that names the file standard
    // output goes to, and an input file, for --resume or --open, that the report would overwrite.
    // The wording differs because the file is at risk from a different side.
    for (const Case& c : cases) {
        const Outcome o = call(c.args, console);
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_EQ(o.err, "parcours-cli: " + c.message + "; see 'parcours-cli --help'\n");
    }
    // Still the four bytes written above: each of the six refusals came before the file was opened
    // for writing.
    EXPECT_EQ(tour_test::read_bytes(out), (tour_test::Bytes{'k', 'e', 'p', 't'}));
    // A file beside it, or "-", is another output.
    EXPECT_EQ(call({"--target", "5", "--save", dir / "other"}, console).status, 0);
    EXPECT_EQ(call({"--target", "5", "--svg", "-"}, console).status, 0);
    // /dev/null keeps nothing to lose: it is no file of standard output's
    // (its writes are refused later, as a device's are).
    const int null_fd = ::open("/dev/null", O_WRONLY);
    const auto to_null = pdc::cli::open_file_of(null_fd);
    ::close(null_fd);
    // The device is recognised but marked as a character device, and that mark is why the check
    // below finds no fault in saving to /dev/null while standard output goes there too.
    ASSERT_TRUE(to_null && to_null->character_device);
    EXPECT_EQ(pdc::cli::same_file_fault(*pdc::cli::parse({"--save", "/dev/null"}), to_null),
              std::nullopt);

    // The command finds its own standard output, through /dev/stdout and
    // /proc/self/fd/1 too, a pipe as well as a file.
    const std::string target = " --target 5 --json ";
    // Real processes with real redirections. The shell appends with >> because a plain > would
    // empty the file before the command even starts, and the check of the contents below would
    // then fail whatever the command did. In the last line standard output is the pipe of popen.
    for (const std::string& line :
         {"BIN" + target + "--save " + out + " >> " + out,
          "BIN --target 5 --heatmap /dev/stdout >> " + out,
          "BIN" + target + "--svg /proc/self/fd/1 >> " + out, "BIN" + target + "--svg /dev/stdout"})
        EXPECT_EQ(shell(line + " 2>/dev/null").status, 2) << line;
    EXPECT_EQ(tour_test::read_bytes(out), (tour_test::Bytes{'k', 'e', 'p', 't'}));

    console.standard_output = to_out;
    // The French half comes last because GTEST_SKIP leaves the test at that point: where the
    // locale is missing, everything above has still been checked.
    const tour_test::MessagesIn french("fr_FR.UTF-8");
    if (!french.ok()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
    EXPECT_EQ(call({"--json", "--save", out}, console).err,
              "parcours-cli: --save écrirait le fichier « " + out +
                  " », où va la sortie standard ; voir « parcours-cli --help »\n");
    EXPECT_EQ(call({"--open", out}, console).err,
              "parcours-cli: la sortie standard écraserait le fichier « " + out +
                  " », que --open lit ; voir « parcours-cli --help »\n");
}

TEST(Cli, TheRankTimeoutIsAWholeNumberOfSecondsThatParcoursMpiAloneKnows) {
    pdc::cli::Console console;
    console.program = pdc::cli::Program::Mpi;
    // The bounds are tried one step outside, 0 and 86401, along with a fraction, a sign, a unit
    // and an empty text. All of them get the same message, under the name parcours-mpi since the
    // console says which program is running.
    for (const char* bad : {"0", "86401", "1.5", "-1", "", "30s"}) {
        const Outcome o = call({"--rank-timeout", bad}, console);
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_EQ(o.err, std::string("parcours-mpi: bad --rank-timeout '") + bad +
                             "' (a whole number of seconds from 1 to 86400); see "
                             "'parcours-mpi --help'\n");
    }
    const auto mpi_options = [](std::vector<std::string> args) {
        return pdc::cli::parse(args, pdc::cli::Program::Mpi);
    };
    EXPECT_EQ(mpi_options({"--rank-timeout", "86400"})->rank_timeout, 86400);
    EXPECT_EQ(mpi_options({"--rank-timeout=1"})->rank_timeout, 1);
    // Without the option the value stays unset: the parser does not fill in the default of 30 that
    // the help mentions, so code that uses the options can tell "not given" from "given as 30".
    EXPECT_EQ(mpi_options({})->rank_timeout, std::nullopt);
    EXPECT_TRUE(mpi_options({"--resume", "c.pcvs", "--rank-timeout", "5"}));
    // The help of each program is its own: its name, and what it alone knows.
    const std::string help = call({"--help"}, console).out;
    // The usage text is made for the program in the console. It must begin with that program's own
    // name, and the next check makes sure that no synopsis of the other program slipped in.
    EXPECT_EQ(help.rfind("Usage: parcours-mpi [--start SQUARE]", 0), 0u) << help;
    EXPECT_EQ(help.find("parcours-cli ["), std::string::npos) << help;
    EXPECT_NE(help.find("--rank-timeout SECONDS"), std::string::npos);
    EXPECT_NE(help.find("from 1 to 86400, default 30"), std::string::npos) << help;
    EXPECT_EQ(pdc::cli::usage().find("--rank-timeout"), std::string::npos);
}

TEST(Cli, HelpAndVersion) {
    EXPECT_NE(call({"--help"}).out.find("--max-attempts"), std::string::npos);
    EXPECT_EQ(call({"--version"}).out, "parcours-cli " PARCOURS_VERSION "\n");
}

TEST(Cli, ManPageDescribesEveryOptionAndExitStatusOfTheHelp) {
    std::ifstream file(PARCOURS_CLI_MAN_PAGE);
    ASSERT_TRUE(file) << PARCOURS_CLI_MAN_PAGE;
    const std::string man((std::istreambuf_iterator<char>(file)), {});
    // Both help texts in one string, so that an option known to parcours-mpi alone must be in the
    // man page as well.
    const std::string help = pdc::cli::usage() + pdc::cli::usage(pdc::cli::Program::Mpi);
    int options = 0;
    // Finds the options by scanning for "--" instead of keeping a list here, so an option newly
    // added to the help is checked against the man page without a change to this test. An option
    // that the help mentions twice is checked twice.
    for (auto at = help.find("--"); at != std::string::npos; at = help.find("--", at + 1)) {
        std::size_t end = at + 2;
        while (end < help.size() &&
               (std::islower(static_cast<unsigned char>(help[end])) || help[end] == '-'))
            ++end;
        // Skips a "--" with no name after it, and one that is the tail of a longer row of dashes.
        if (end == at + 2 || (at > 0 && help[at - 1] == '-')) continue;
        ++options;
        // Written with roff's minus signs, and not as the start of a longer name.
        std::string roff;
        // The man page writes a dash as a backslash and a dash, so --max-attempts is looked for as
        // \-\-max\-attempts.
        for (char c : help.substr(at, end - at)) roff += c == '-' ? "\\-" : std::string(1, c);
        bool found = false;
        for (auto m = man.find(roff); m != std::string::npos && !found; m = man.find(roff, m + 1)) {
            const char next = m + roff.size() < man.size() ? man[m + roff.size()] : ' ';
            // A match counts when the name ends there. Without this, the entry for
            // --checkpoint-every would pass for one of --checkpoint: the character after the match
            // is then a backslash, which begins the next escaped dash.
            found = !std::islower(static_cast<unsigned char>(next)) && next != '\\';
        }
        EXPECT_TRUE(found) << help.substr(at, end - at);
    }
    // Guards the loop itself: if the scan found nothing in the help, the checks inside it would
    // all pass by never running. The figure is a lower bound on mentions, not the number of
    // options.
    EXPECT_GE(options, 12);
    for (const char* status : {"0", "1", "2", "3", "129", "130", "143"})
        EXPECT_NE(man.find(std::string(".TP\n.B ") + status + "\n"), std::string::npos) << status;
    // Both state the ranges that the errors state, and neither words status 1
    // as though a limit gave it.
    const auto between = [](const std::string& text, const std::string& from,
                            const std::string& to) {
        // Returns the text from one marker up to the next, or an empty string when the first is
        // missing; the ASSERT_FALSE lines below turn that into a failure. When the second marker
        // is missing the piece runs to the end of the text.
        const auto at = text.find(from);
        return at == std::string::npos ? std::string() : text.substr(at, text.find(to, at) - at);
    };
    const std::string help_1 = between(help, "Exit status:", "2 bad usage");
    const std::string man_1 = between(man, ".TP\n.B 1\n", ".TP\n.B 2\n");
    ASSERT_FALSE(help_1.empty());
    ASSERT_FALSE(man_1.empty());
    // Reaching the attempt limit gives status 3, so the description of status 1 must not mention
    // that option. The man page is searched for the name with its dash escaped.
    EXPECT_EQ(help_1.find("max-attempts"), std::string::npos) << help_1;
    EXPECT_EQ(man_1.find("max\\-attempts"), std::string::npos) << man_1;
    for (const std::string* text : {&help, &man}) {
        EXPECT_NE(text->find("1 to 1024"), std::string::npos);
        EXPECT_NE(text->find("9007199254740992"), std::string::npos);
        EXPECT_NE(text->find("1 to 86400"), std::string::npos);
    }
}

// Squares are numbered from a1 as 0 to h8 as 63, and a name may be in either case. A number with a
// leading zero is refused, so "063" is not another spelling of 63.
TEST(Cli, SquareNamesAndNumbers) {
    EXPECT_EQ(pdc::cli::parse_square("a1"), 0);
    EXPECT_EQ(pdc::cli::parse_square("H8"), 63);
    EXPECT_EQ(pdc::cli::parse_square("10"), 10);
    EXPECT_EQ(pdc::cli::parse_square("063"), std::nullopt);
    EXPECT_EQ(pdc::cli::parse_square("a9"), std::nullopt);
    EXPECT_EQ(pdc::cli::square_name(63), "h8");
}

TEST(CliProcess, ExitStatusesOfTheBinary) {
    EXPECT_EQ(spawn("--target 5 --json").status, 0);
    EXPECT_EQ(spawn("--bogus").status, 2);
    // The report must reach standard output even though the status is not 0: a caller that sees
    // status 3 can still read what was found within the limit.
    const Outcome limited =
        spawn("--target 64 --detection off --ordering off --max-attempts 10 --json");
    EXPECT_EQ(limited.status, 3);
    EXPECT_NE(limited.out.find("\"avance\":10,"), std::string::npos);
}

TEST(CliProcess, AFailedWriteToStandardOutputIsAnError) {
    // Only the messages reach the pipe: standard output goes to a full disk.
    for (const char* args : {"--target 5 --json", "--target 5", "--target 5 --save -",
                             "--target 5 --svg -", "--help", "--version"}) {
        // The order of the redirections matters: standard error is pointed at the pipe first, and
        // then standard output alone goes to /dev/full, a device that answers each write with "no
        // space left". The other way round the messages would be lost there as well.
        const Outcome o = shell(std::string("BIN ") + args + " 2>&1 >/dev/full");
        EXPECT_EQ(o.status, 1) << args;
        EXPECT_NE(o.out.find("parcours-cli: cannot write to standard output: no space left"),
                  std::string::npos)
            << args << ": " << o.out;
    }
    // Here standard output works and the picture is what cannot be written, so the message has to
    // name the file and not standard output.
    const Outcome svg = shell("BIN --target 5 --svg /dev/full 2>&1 >/dev/null");
    EXPECT_EQ(svg.status, 1);
    EXPECT_NE(svg.out.find("cannot write to the file '/dev/full'"), std::string::npos) << svg.out;
}

TEST(CliProcess, MessagesFollowTheLocaleAndJsonDoesNot) {
    // LANGUAGE and LC_ALL are removed because either would win over LANG and let the environment
    // of whoever runs the tests choose the language. The last character is a space, so that the
    // command can follow directly.
    const std::string french =
        "env -u LANGUAGE -u LC_ALL LANG=fr_FR.UTF-8 PARCOURS_LOCALEDIR=" PARCOURS_LOCALE_DIR " ";
    const std::string c =
        "env -u LANGUAGE -u LC_ALL LANG=C PARCOURS_LOCALEDIR=" PARCOURS_LOCALE_DIR " ";

    const Outcome missing = shell(c + "BIN --open missing.pcv 2>&1");
    EXPECT_EQ(missing.out,
              "parcours-cli: cannot read the file 'missing.pcv': no such file or folder\n");
    EXPECT_EQ(shell(c + "BIN --help").out, pdc::cli::usage());

    if (!has_french_locale()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
    const Outcome bogus = shell(french + "BIN --bogus 2>&1");
    EXPECT_EQ(bogus.status, 2);
    EXPECT_EQ(bogus.out,
              "parcours-cli: argument inconnu « --bogus » ; voir « parcours-cli --help »\n");
    EXPECT_EQ(shell(french + "BIN --open missing.pcv 2>&1").out,
              "parcours-cli: impossible de lire le fichier « missing.pcv » : le fichier ou son "
              "dossier n'existe pas\n");
    EXPECT_EQ(shell(french + "BIN --help").out.rfind("Usage : parcours-cli [--start CASE]", 0), 0u);

    // The target has a decimal point on purpose. In fr_FR the decimal sign is a comma, so a number
    // read or written by the rules of the locale would make the two reports differ.
    const std::string run = "BIN --start c2 --target 12.5 --detection off --json";
    EXPECT_EQ(without_time(shell(french + run).out), without_time(shell(c + run).out));
}

TEST(CliProgress, TheLineTellsAttemptsStepRateTimeAndThreadsInTheWidthThereIs) {
    using pdc::cli::progress_text;
    struct Case {
        pdc::cli::ProgressFigures figures;
        std::size_t columns;
        const char* text;
    };
    // The figures are the attempts, the highest step, the rate, the seconds and the threads, in
    // that order. The 3725.5 seconds of the second set are 1 hour, 2 minutes and 5 seconds, and a
    // single thread is written without the plural.
    const pdc::cli::ProgressFigures one{8000, 40, 16000, 0.5, 1};
    const pdc::cli::ProgressFigures big{3000000000, 63, 805261, 3725.5, 15};
    // A text may be at most one character shorter than the terminal is wide. The middle form of
    // the big figures has 68 characters, so it appears at 69 columns and gives way at 68. Once the
    // bare count does not fit it is cut: 8 columns leave 7 digits. A width of 0 gives that middle
    // form too, as 80 columns would.
    const Case cases[] = {
        {one, 80, "8000 forward attempts, highest step 40, 16000/s, 00:00:00 elapsed, 1 thread"},
        {big, 0, "3000000000 attempts, highest step 63, 805261/s, 01:02:05, 15 threads"},
        {{8000, 0, 0, 0, 2},
         200,
         "8000 forward attempts, highest step 0, 0/s, 00:00:00 elapsed, 2 threads"},
        // Shorter forms as the terminal narrows, never its last column:
        // shorter words, then the threads, the rate, the time, the step go.
        {big, 85,
         "3000000000 forward attempts, highest step 63, 805261/s, 01:02:05 elapsed, 15 threads"},
        {big, 84, "3000000000 attempts, highest step 63, 805261/s, 01:02:05, 15 threads"},
        {big, 69, "3000000000 attempts, highest step 63, 805261/s, 01:02:05, 15 threads"},
        {big, 68, "3000000000 tries, max step 63, 805261/s, 01:02:05"},
        {big, 50, "3000000000 tries, max step 63, 805261/s, 01:02:05"},
        {big, 49, "3000000000 tries, max step 63, 01:02:05"},
        {big, 40, "3000000000 tries, max step 63, 01:02:05"},
        {big, 39, "3000000000 tries, max step 63"},
        {big, 30, "3000000000 tries, max step 63"},
        {big, 29, "3000000000 tries"},
        {big, 17, "3000000000 tries"},
        {big, 16, "3000000000"},
        {big, 8, "3000000"},
        {big, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress_text(c.figures, c.columns), c.text) << c.columns << " columns";
    // Time is cut to whole seconds and not rounded, so 59.99 does not become a minute. The hours
    // may grow past two digits: 360000 seconds are 100 hours.
    EXPECT_EQ(pdc::cli::elapsed_text(59.99), "00:00:59");
    EXPECT_EQ(pdc::cli::elapsed_text(360000), "100:00:00");
    // A time too large for the counter is held at the largest 64-bit value, 18446744073709551615
    // seconds, which is 5124095576030431 hours and 15 seconds.
    EXPECT_EQ(pdc::cli::elapsed_text(1e300), "5124095576030431:00:15") << "the largest count";
}

TEST(CliProgress, RedrawnInPlaceAFewTimesASecondAndErasedAtTheEnd) {
    std::ostringstream out;
    // Four threads, a start at time 10.0 and a width of 0. The times are handed in by the caller,
    // so the test can choose them exactly and needs no sleep.
    pdc::cli::ProgressLine line(out, 4, 10.0, 0);
    // Ticks come far more often than the line may be redrawn: only those a
    // quarter of a second after the last drawing go through, the first a
    // quarter of a second after the start. Each drawing leaves the cursor at
    // the line's start.
    const std::pair<std::uint64_t, double> ticks[] = {
        {8000, 10.1}, {16000, 10.25}, {24000, 10.3}, {32000, 10.49}, {40000, 10.5}, {48000, 12.0}};
    // Three of the six ticks are drawn: 10.25, 10.5 and 12.0. The rate is taken over the whole run
    // and not since the last drawing: 16000 attempts in 0.25 seconds give 64000/s, and 48000 in 2
    // seconds give 24000/s.
    for (const auto& [avance, now] : ticks) line.tick(avance, 20, now);
    const std::string drawn = out.str();
    EXPECT_EQ(drawn,
              "\r16000 forward attempts, highest step 20, 64000/s, 00:00:00 elapsed, 4 threads"
              "\033[J\r"
              "\r40000 forward attempts, highest step 20, 80000/s, 00:00:00 elapsed, 4 threads"
              "\033[J\r"
              "\r48000 forward attempts, highest step 20, 24000/s, 00:00:02 elapsed, 4 threads"
              "\033[J\r");
    // Clearing returns to the start of the line and erases from there to the end of the screen. It
    // does so just when something has been drawn, which is why a second call writes nothing and a
    // message that follows is not preceded by stray escapes.
    line.clear();
    EXPECT_EQ(out.str(), drawn + "\r\033[J");
    line.clear();
    EXPECT_EQ(out.str(), drawn + "\r\033[J") << "erased once";

    // A run shorter than the interval draws nothing and erases nothing.
    std::ostringstream quiet;
    pdc::cli::ProgressLine brief(quiet, 1, 0.0, 0);
    brief.tick(8000, 20, 0.2);
    brief.clear();
    EXPECT_EQ(quiet.str(), "");

    // A resumed run counts the time of the pieces before and its attempts,
    // and the rate of this piece; a resize takes effect at the next drawing.
    std::ostringstream resumed;
    // The last two arguments are what the earlier pieces did: a million attempts in 7200 seconds.
    // At time 1.0 the total is 1100000, so this piece made 100000 in one second, while the elapsed
    // time shown is 7201 seconds, or 02:00:01.
    pdc::cli::ProgressLine going_on(resumed, 2, 0.0, 80, 1000000, 7200);
    std::size_t width = 80;
    // The line asks this function for the width instead of being told of a change. The lambda
    // refers to the local variable, so the new value set between the two ticks is seen by the
    // second one.
    going_on.follow([&] { return width; });
    going_on.tick(1100000, 50, 1.0);
    width = 30;
    going_on.tick(1200000, 51, 2.0);
    EXPECT_EQ(resumed.str(),
              "\r1100000 attempts, highest step 50, 100000/s, 02:00:01, 2 threads\033[J\r"
              "\r1200000 tries, max step 51\033[J\r");
}

TEST(Cli, AnInterruptedRunReportsWhatItReached) {
    // The flag is up from the start: the run stops at its first time tick,
    // after attempt 8000, exactly where a limit of 8000 attempts stops it.
    const std::atomic<bool> interrupted{true};
    pdc::cli::Console console;
    // The console is given the address of the flag, not its value, so the flag has to stay alive
    // for as long as runs use this console. In the test it simply stays up.
    console.interrupt = &interrupted;
    // Calls run directly with streams of its own and an empty standard input, and passes the
    // console that carries the raised flag. The plain call used for comparison below has no such
    // flag.
    auto with = [&console](std::vector<std::string> args) {
        std::istringstream in;
        std::ostringstream out, err;
        const int status = run(args, in, out, err, console);
        return Outcome{status, out.str(), err.str()};
    };
    for (const char* start : {"h8", "a2"}) {
        const std::vector<std::string> search = {"--start",    start, "--target", "64",
                                                 "--ordering", "off", "--json"};
        const Outcome o = with(search);
        EXPECT_EQ(o.status, 130) << start;
        EXPECT_EQ(o.err, "parcours-cli: interrupted: what the run had reached is shown\n");
        EXPECT_NE(o.out.find("\"avance\":8000,"), std::string::npos) << o.out;
        std::vector<std::string> limited = search;
        limited.insert(limited.end(), {"--max-attempts", "8000"});
        // The JSON itself does not tell an interrupt from a limit: both have "stopped" set to
        // true. The cause is told by the status, 130 against 3, and by the message on standard
        // error.
        EXPECT_EQ(without_time(o.out), without_time(call(limited).out)) << start;
    }
    // The text report says what stopped the run, and nothing when none did.
    struct Case {
        std::vector<std::string> extra;
        int status;
        const char* last_line;
    };
    const Case cases[] = {
        {{}, 130, "indice max  61\nstopped     Ctrl-C\n"},
        {{"--max-attempts", "8000"}, 3, "indice max  61\nstopped     --max-attempts\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--start",     "h8",  "--target",   "64",
                                         "--detection", "off", "--ordering", "off"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome o = c.extra.empty() ? with(args) : call(args);
        EXPECT_EQ(o.status, c.status);
        // Compares everything from the last "indice max" to the end of the report, so the line
        // with the cause must be the very last one and nothing may follow it.
        EXPECT_EQ(o.out.substr(o.out.rfind("indice max")), c.last_line);
    }
    const Outcome done = call({"--start", "h8", "--target", "30"});
    EXPECT_EQ(done.out.find("stopped"), std::string::npos);
}

TEST(CliProcess, CtrlCEndsARunWithWhatItReachedAndStatus130) {
    Child child(long_run({"--json"}), false);
    ASSERT_TRUE(child.started());
    // Gives the process time to install its handler and to make some attempts. A signal that came
    // too early would meet the default action and end the process without a report; the check
    // below that "avance" is not 0 relies on this wait as well.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    child.signal(SIGINT);
    EXPECT_EQ(child.finish(std::chrono::seconds(60)), 130) << child.err();
    EXPECT_TRUE(JsonCheck::whole(child.out())) << child.out();
    EXPECT_NE(child.out().find("\"stopped\":true,"), std::string::npos) << child.out();
    EXPECT_EQ(child.out().find("\"avance\":0,"), std::string::npos) << child.out();
    // Standard error is no terminal: no progress line, only the message.
    EXPECT_EQ(child.err(), "parcours-cli: interrupted: what the run had reached is shown\n");
}

TEST(CliProcess, AProgressLineOnATerminalOnly) {
    // On a terminal: the line comes, and is erased before the message.
    {
        // This constructor leaves the width of the terminal unset. The line then takes one of its
        // two longer forms, both of which contain the words that are waited for.
        Child child(long_run({"--json"}), true);
        ASSERT_TRUE(child.started());
        EXPECT_TRUE(child.wait_for_error(" attempts, highest step ", std::chrono::seconds(60)))
            << child.err();
        child.signal(SIGINT);
        EXPECT_EQ(child.finish(std::chrono::seconds(60)), 130);
        const std::string& err = child.err();
        EXPECT_EQ(err.rfind("\r", 0), 0u) << err;
        // The terminal turns each newline into a carriage return and a newline, hence the ending
        // here, while the same message read from a pipe ends in a newline alone. The erasing
        // sequence directly before the message shows that the line was removed first.
        const std::string end =
            "\r\033[Jparcours-cli: interrupted: what the run had reached is shown\r\n";
        ASSERT_GE(err.size(), end.size());
        EXPECT_EQ(err.substr(err.size() - end.size()), end) << err;
        EXPECT_NE(err.find(" threads\033[J"), std::string::npos) << err;
        EXPECT_TRUE(JsonCheck::whole(child.out())) << child.out();
    }
    // --quiet, or no terminal: nothing but the message, however long the run.
    for (const bool terminal : {true, false}) {
        // The type is written out on both sides because a bare pair of braces cannot be an operand
        // of the conditional operator. The two rounds are a terminal with --quiet, and a pipe
        // without it.
        Child child(long_run(terminal ? std::initializer_list<std::string>{"--quiet"}
                                      : std::initializer_list<std::string>{}),
                    terminal);
        ASSERT_TRUE(child.started());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        child.signal(SIGINT);
        EXPECT_EQ(child.finish(std::chrono::seconds(60)), 130);
        EXPECT_EQ(child.err(),
                  std::string("parcours-cli: interrupted: what the run had reached is shown") +
                      (terminal ? "\r\n" : "\n"));
        EXPECT_NE(child.out().find("stopped     Ctrl-C\n"), std::string::npos) << child.out();
    }
}

TEST(CliProcess, CtrlCEndsASurveyWithTheLinesItPrinted) {
    // g2 is done in a moment, h8 goes on for minutes: the line counts the run
    // done while h8 goes, and a Ctrl-C stops h8 and ends the survey.
    Child child(
        {"--start", "g2,h8", "--target", "64", "--detection", "off", "--ordering", "off", "--json"},
        true);
    ASSERT_TRUE(child.started());
    // Waiting for this text, and not for a fixed time, makes sure that g2 is finished and h8 has
    // begun when the signal is sent. The test can then rely on two lines, the first complete and
    // the second stopped.
    EXPECT_TRUE(child.wait_for_error("\r1 of 2 runs done; ", std::chrono::seconds(60)))
        << child.err();
    child.signal(SIGINT);
    EXPECT_EQ(child.finish(std::chrono::seconds(60)), 130);
    const std::string& out = child.out();
    const auto first_end = out.find('\n');
    ASSERT_NE(first_end, std::string::npos) << out;
    // The report is split after its first newline, so each half is one JSON object with the
    // newline that ends it. They are checked apart because a survey writes one object per line and
    // not a single array.
    const std::string first = out.substr(0, first_end + 1);
    const std::string second = out.substr(first_end + 1);
    EXPECT_TRUE(JsonCheck::whole(first)) << first;
    EXPECT_TRUE(JsonCheck::whole(second)) << second;
    EXPECT_NE(first.find("\"start\":\"g2\""), std::string::npos);
    EXPECT_NE(first.find("\"stopped\":false,"), std::string::npos);
    EXPECT_NE(second.find("\"start\":\"h8\""), std::string::npos);
    EXPECT_NE(second.find("\"stopped\":true,"), std::string::npos);
    const std::string end =
        "\r\033[Jparcours-cli: interrupted in run 2 of 2: the runs up to it are shown\r\n";
    ASSERT_GE(child.err().size(), end.size());
    EXPECT_EQ(child.err().substr(child.err().size() - end.size()), end) << child.err();
}

#ifdef PARCOURS_HAVE_LIBXML2
namespace {
// The parts of a picture a test looks at, read back with libxml2.
struct Svg {
    std::vector<std::pair<std::string, std::string>> texts;  // content, fill
    std::vector<std::string> fills;                          // of the 64 squares
    std::string points;                                      // of the path
    std::string start_frame;                                 // "x,y" of the red frame
};

// Goes through the siblings with the loop and through the children by calling itself, so the
// elements are met in document order. The fills of the squares rely on that order: their place in
// the vector is the number of the square.
void walk(xmlNode* node, Svg& svg) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // xmlGetProp returns a copy that the caller must free, or null when the attribute is
        // absent. The value is moved into a string before it is freed, and an absent attribute
        // becomes an empty string, which the tests use to tell labels from step numbers.
        auto attr = [n](const char* name) {
            xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
            std::string s = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            return s;
        };
        const std::string name = reinterpret_cast<const char*>(n->name);
        if (name == "text") {
            xmlChar* content = xmlNodeGetContent(n);
            svg.texts.emplace_back(reinterpret_cast<const char*>(content), attr("fill"));
            xmlFree(content);
        } else if (name == "rect" && attr("width") == "40") {
            // The squares are recognised by their width of 40, and the frame around the start by
            // its red stroke. A change to either in the drawing has to be made here too, or the
            // vector of fills no longer has 64 entries.
            svg.fills.push_back(attr("fill"));
        } else if (name == "rect" && attr("stroke") == "#ff0000") {
            svg.start_frame = attr("x") + "," + attr("y");
        } else if (name == "polyline") {
            svg.points = attr("points");
        }
        walk(n->children, svg);
    }
}

Svg parse_svg(const std::string& text) {
    Svg svg;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network. The name
    // "board.svg" serves for the parser's own messages; the text comes from memory.
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "board.svg", nullptr,
                                XML_PARSE_NONET);
    // An EXPECT with a return after it, since ASSERT cannot be used in a function that returns a
    // value. The caller then gets an empty Svg, and its checks on the number of squares fail
    // cleanly.
    EXPECT_NE(doc, nullptr) << "not well-formed XML";
    if (!doc) return svg;
    xmlNode* root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "http://www.w3.org/2000/svg");
    walk(root->children, svg);
    // The document can go here because the walk has copied each text and attribute into strings of
    // the Svg; nothing in the result points into the tree.
    xmlFreeDoc(doc);
    return svg;
}
}  // namespace

TEST(CliSvg, TheBoardOfAFullTourWithItsNumbersPathAndStart) {
    const Outcome o = call({"--start", "c2", "--target", "64", "--svg", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    // With "-" the picture takes standard output for itself, so the text report moves to standard
    // error. Otherwise the two would be mixed and the picture would not be well-formed.
    EXPECT_NE(o.err.find("indice max  64"), std::string::npos) << "the report goes to stderr";
    EXPECT_LT(o.out.size(), 16000u);
    const Svg svg = parse_svg(o.out);

    std::set<int> numbers;
    std::string coordinates;
    for (const auto& [content, fill] : svg.texts) {
        // The row labels 1 to 8 are digits too, so the first character is not enough: a step
        // number carries its own fill and a label does not. Step 1 is red and the others are
        // white.
        if (std::isdigit(static_cast<unsigned char>(content[0])) && !fill.empty()) {
            numbers.insert(std::stoi(content));
            EXPECT_EQ(fill, content == "1" ? "#ff0000" : "#ffffff") << content;
        } else {
            coordinates += content;
        }
    }
    // The numbers are in a set, so 64 entries with 1 as the smallest and 64 as the largest mean
    // that each step appears and none is missing.
    EXPECT_EQ(numbers.size(), 64u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 64);
    EXPECT_EQ(coordinates, "ABCDEFGH12345678");
    // Without --gradient every square keeps the button face.
    ASSERT_EQ(svg.fills.size(), 64u);
    for (const std::string& f : svg.fills) EXPECT_EQ(f, "#8c8c8c");
    // c2 is column 2, row 2 from the bottom: the path starts at its centre.
    EXPECT_EQ(svg.start_frame, "90,250");
    EXPECT_EQ(svg.points.rfind("108,268 ", 0), 0u) << svg.points;
    // Each point is written as x,y with one comma, so 64 commas are 64 points, one for each square
    // of the tour.
    EXPECT_EQ(std::count(svg.points.begin(), svg.points.end(), ','), 64);
}

// The JSON run tells which square holds which step, and the picture tells the colour of each
// square. Both runs take the same start, target and default options, so they describe the same
// tour.
TEST(CliSvg, GradientColoursAreTheReplays) {
    // a1 to 64: the squares of steps 1, 21, 42, 43 and 64 by their place.
    const Outcome o = call({"--start", "a1", "--target", "64", "--json"});
    const Outcome pic = call({"--start", "a1", "--target", "64", "--svg", "-", "--gradient"});
    ASSERT_EQ(pic.status, 0);
    // The 9 skips the characters of "board":[ so that the text begins with the first number. The
    // loop below reads a number and then drops one character, the comma, and stops at 64 before it
    // meets the closing bracket.
    const std::string board = o.out.substr(o.out.find("\"board\":[") + 9);
    std::vector<int> steps;
    std::istringstream in(board);
    for (int v = 0; steps.size() < 64 && in >> v; in.ignore()) steps.push_back(v);
    ASSERT_EQ(steps.size(), 64u);
    const Svg svg = parse_svg(pic.out);
    ASSERT_EQ(svg.fills.size(), 64u);
    // Pairs at the turning points of the gradient: full green at step 21 with blue already mixed
    // in at 22, full blue at 42 with red already mixed in at 43, and full red at the last step.
    const std::pair<int, const char*> colours[] = {
        {1, "#003700"},  {21, "#00ff00"}, {22, "#00eb37"}, {42, "#0000ff"},
        {43, "#2d00ff"}, {56, "#af0000"}, {64, "#ff0000"}};
    for (const auto& [step, colour] : colours) {
        // The position of a step in the board list is used as the position of its square in the
        // picture. This holds because both go through the board in the same order, from a1.
        const auto n = std::find(steps.begin(), steps.end(), step) - steps.begin();
        EXPECT_EQ(svg.fills[static_cast<std::size_t>(n)], colour) << "step " << step;
    }
}
#endif

namespace {
// The environment of a process test in a language, with the build tree's
// catalogues.
std::string in_language(const char* lang) {
    // The three variables removed would each win over LANG for the messages. The result ends in a
    // space and is put in front of a command; it also points the program to the catalogues of the
    // build, so nothing has to be installed.
    return std::string("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=") + lang +
           " PARCOURS_LOCALEDIR=" PARCOURS_LOCALE_DIR " ";
}
}  // namespace

TEST(CliMessages, NumberedArgumentsMayComeInAnyOrder) {
    using pdc::cli::format;
    // A translation may need the arguments in another order than the English text, hence the
    // numbers. A doubled percent sign gives a single one.
    EXPECT_EQ(format("%2$s, then %1$s: 100%%", {"one", "two"}), "two, then one: 100%");
    EXPECT_EQ(format("%1$s%1$s", {"ab"}), "abab");
    // What is no numbered argument stays as written.
    EXPECT_EQ(format("%s %3$s %1$d", {"x"}), "%s %3$s %1$d");
}

TEST(CliProcess, TheCauseOfEachFailureInEnglishAndInFrench) {
    tour_test::TempDir dir;
    const std::string saved = dir / "x.pcv";
    struct Case {
        std::string args;  // standard error is sent to the pipe before these redirect the rest
        int status;
        const char* english;
        const char* french;
    };
    // A "%" in an expected message stands for the path in the temporary directory, which is known
    // only when the test runs; the loop below puts it in. The first case passes the byte 377 in
    // octal through the shell's printf, and the message must show it escaped.
    const Case cases[] = {
        // The target is refused as the options are read: nothing runs or is saved.
        {"--target \"$(printf '55\\377')\" --save " + saved, 2,
         "parcours-cli: bad --target '55\\377' (the text is not valid UTF-8); see 'parcours-cli "
         "--help'\n",
         "parcours-cli: --target « 55\\377 » incorrect (le texte n'est pas en UTF-8 valide) ; voir "
         "« parcours-cli --help »\n"},
        {"--target 5 --save " + (dir / "missing/x.pcv") + " >/dev/null", 1,
         "parcours-cli: cannot write to the file '%': no such file or folder\n",
         "parcours-cli: impossible d'écrire dans le fichier « % » : le fichier ou son dossier "
         "n'existe pas\n"},
        {"--target 5 --json >/dev/full", 1,
         "parcours-cli: cannot write to standard output: no space left on the disk\n",
         "parcours-cli: impossible d'écrire dans la sortie standard : plus de place sur le "
         "disque\n"},
    };
    for (const char* lang : {"C", "fr_FR.UTF-8"}) {
        const bool french = lang[0] == 'f';
        // The C locale comes first in the list, so the English cases have been checked by the time
        // the test is skipped here.
        if (french && !has_french_locale()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is missing";
        for (const Case& c : cases) {
            const Outcome o = shell(in_language(lang) + "BIN 2>&1 " + c.args);
            EXPECT_EQ(o.status, c.status) << c.args;
            std::string expected = french ? c.french : c.english;
            if (const auto at = expected.find('%'); at != std::string::npos)
                expected.replace(at, 1, dir / "missing/x.pcv");
            EXPECT_EQ(o.out, expected) << lang << ": " << c.args;
        }
    }
    // Nothing was created, although the first case names a file to save: a bad target is found
    // while the options are read, before any output is opened.
    EXPECT_TRUE(dir.listing().empty());
}

// No skip is needed when the German locale is not installed: the program then stays in the C
// locale, and the expected text is the same English. The three messages cover a system error, a
// fault in the contents of a file and a usage error.
TEST(CliProcess, ALanguageWithoutACatalogueIsEnglishThroughout) {
    // German has no catalogue: no French detail may show through.
    const std::string german = in_language("de_DE.UTF-8");
    EXPECT_EQ(shell(german + "BIN --open missing.pcv 2>&1").out,
              "parcours-cli: cannot read the file 'missing.pcv': no such file or folder\n");
    EXPECT_EQ(shell(german + "BIN --open /proc/self/status 2>&1").out,
              "parcours-cli: cannot read the file '/proc/self/status': not a tour file\n");
    EXPECT_EQ(shell(german + "BIN --threads 0 2>&1").out,
              "parcours-cli: bad --threads '0' (a whole number from 1 to 1024); see "
              "'parcours-cli --help'\n");
}

namespace {
// The programs that run the command, each started as a process of its own:
// parcours-cli, and parcours-mpi where it is built, alone, as MPI starts a
// program that mpirun did not (a job of one rank).
struct Program {
    // The name is the prefix expected before each message, and the path is what is run. Keeping
    // both lets one test go over the two programs with the same expected texts.
    const char* name;
    const char* path;
};
std::vector<Program> command_programs() {
    std::vector<Program> programs = {{"parcours-cli", PARCOURS_CLI_PATH}};
#ifdef PARCOURS_MPI_PATH
    programs.push_back({"parcours-mpi", PARCOURS_MPI_PATH});
#endif
    return programs;
}

// Runs a shell command line with its standard output on a pipe whose reader
// is gone and SIGPIPE ignored, as some callers start their children, unless
// the line sends it elsewhere; its status and what it wrote to standard error.
Outcome with_output_to_a_closed_pipe(const std::string& line) {
    int ends[2];
    int errors[2];
    if (pipe(ends) != 0 || pipe(errors) != 0) {
        ADD_FAILURE() << "no pipe for: " << line;
        return {-1, "", ""};
    }
    // The reading end is closed before the fork, so that neither process holds a copy. If one were
    // left open, writes would go into the pipe's buffer and succeed.
    close(ends[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so the shell and the program it runs
        // inherit this. A write to the closed pipe then fails with an error that the program can
        // report, where the default action would end it without a word.
        signal(SIGPIPE, SIG_IGN);
        dup2(ends[1], 1);
        dup2(errors[1], 2);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        // Reached only if the exec failed. _exit leaves without running the exit handlers or
        // flushing the buffers that the child copied from the test process.
        _exit(127);
    }
    // The parent must give up its own copies of the writing ends: while it held errors[1], the
    // read below would never see the end of the pipe, even with the child gone.
    close(ends[1]);
    close(errors[1]);
    std::string err;
    std::array<char, 512> buf{};
    for (ssize_t n; (n = read(errors[0], buf.data(), buf.size())) > 0;)
        err.append(buf.data(), static_cast<std::size_t>(n));
    close(errors[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    // A child ended by a signal is given as 128 plus the signal's number, the way a shell does it,
    // so it cannot be mistaken for the expected status of 1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), "", err};
}
}  // namespace

TEST(CliProcess, BothProgramsTellAFullDiskAClosedPipeAndAClosedStreamByTheirCause) {
    struct Case {
        const char* output;  // where the line sends standard output
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {">/dev/full", "cannot write to standard output: no space left on the disk",
         "impossible d'écrire dans la sortie standard : plus de place sur le disque"},
        // The pipe of with_output_to_a_closed_pipe.
        {"", "cannot write to standard output: nothing reads the other end of the pipe",
         "impossible d'écrire dans la sortie standard : plus rien ne lit à l'autre bout du tube"},
        // Closed: the descriptor stays taken, so no file the program opens
        // gets it, and the write fails as it would on a closed one.
        {">&-", "cannot write to standard output: it is not open (closed file descriptor)",
         "impossible d'écrire dans la sortie standard : le descripteur de fichier n'est pas "
         "ouvert"},
    };
    for (const char* lang : {"C", "fr_FR.UTF-8"}) {
        const bool french = lang[0] == 'f';
        if (french && !has_french_locale()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is missing";
        for (const Program& program : command_programs()) {
            for (const Case& c : cases) {
                // With exec the program takes the place of the shell, so the status collected is
                // its own. The two OMPI variables let Open MPI start as root, which it otherwise
                // refuses, as happens in a container. The redirection of the case comes last and
                // overrides the closed pipe, except where it is empty.
                const std::string line = "exec " + in_language(lang) +
                                         "OMPI_ALLOW_RUN_AS_ROOT=1 "
                                         "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 " +
                                         program.path + " --start c2 --target 40 --json " +
                                         c.output;
                const Outcome o = with_output_to_a_closed_pipe(line);
                EXPECT_EQ(o.status, 1) << line;
                EXPECT_EQ(o.err,
                          std::string(program.name) + ": " + (french ? c.french : c.english) + "\n")
                    << line;
            }
        }
    }
}

// The report and the tour are two separate outputs here: a report that cannot be written must not
// hold back the tour, yet the command may not claim success.
TEST(CliProcess, AReportThatCannotReachStandardErrorIsAFailure) {
    // With --save - the report goes to standard error; the tour still goes out.
    const Outcome o = shell("BIN --target 5 --save - 2>/dev/full | wc -c");
    // The status of this line is that of wc and says nothing about the command, so only the size
    // is checked. The next line runs the command again without a pipeline to learn its status.
    EXPECT_EQ(o.out, "791\n") << "the tour file of the objective \"5\"";
    // The status is printed by the shell and read from the output, with the tour itself thrown
    // away. The line after it is the counterpart: with a standard error that takes the report,
    // even if nobody keeps it, the same command gives 0.
    EXPECT_EQ(shell("BIN --target 5 --save - 2>/dev/full >/dev/null; echo $?").out, "1\n");
    EXPECT_EQ(shell("BIN --target 5 --save - 2>/dev/null >/dev/null; echo $?").out, "0\n");
}

TEST(CliProcess, AThreadCountInTheEnvironmentThatIsNotOneIsSaid) {
    for (const char* value : {"abc", "0", "1025", ""}) {
        // The quotes matter for the last value: the variable is then set but empty, and that is
        // reported like any other bad count. It is a remark and not a failure, so the run goes on
        // with the default and ends with status 0.
        const Outcome o = shell(std::string("PARCOURS_THREADS='") + value +
                                "' BIN --target 5 --json 2>&1 >/dev/null");
        EXPECT_EQ(o.status, 0) << value;
        EXPECT_EQ(o.out, std::string("parcours-cli: PARCOURS_THREADS '") + value +
                             "' is not a whole number from 1 to 1024: the default is used\n");
    }
    // A count, or --threads, leaves nothing to say.
    EXPECT_EQ(shell("PARCOURS_THREADS=3 BIN --target 5 2>&1 >/dev/null").out, "");
    // With --threads the variable is not needed, so its bad value goes unmentioned.
    EXPECT_EQ(shell("PARCOURS_THREADS=abc BIN --target 5 --threads 2 2>&1 >/dev/null").out, "");
}

TEST(Cli, OpeningStandardInputFromATerminalIsRefused) {
    pdc::cli::Console console;
    // The test has no real terminal; the console merely says that standard input is one. The
    // command must refuse before it reads, as it would otherwise sit waiting for someone to type a
    // tour file.
    console.input_terminal = true;
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(run({"--open", "-", "--json"}, in, out, err, console), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "parcours-cli: --open - reads a tour file from standard input, which is a terminal: "
              "name the file, or send it through a pipe; see 'parcours-cli --help'\n");
}

// A target of 0 or 1 reports 0 in both the JSON and the text, although the start is on the board.
// From 2 on the step reached is reported, which the last line checks as the nearest contrast.
TEST(Cli, TargetsZeroAndOneReportTheIndiceMaxOfTheReset) {
    // The window's box keeps the "0" of the reset: such a run reports no step.
    for (const char* target : {"0", "1"}) {
        const Outcome json = call({"--target", target, "--json"});
        ASSERT_EQ(json.status, 0);
        EXPECT_NE(json.out.find("\"indice_max\":0,"), std::string::npos) << target << json.out;
        EXPECT_NE(call({"--target", target}).out.find("\nindice max  0\n"), std::string::npos)
            << target;
    }
    EXPECT_NE(call({"--target", "2", "--json"}).out.find("\"indice_max\":2,"), std::string::npos);
}

TEST(CliJson, StringsAreValidUtf8WithEveryControlEscaped) {
    using pdc::cli::json_string;
    struct Case {
        std::string text;
        const char* json;
    };
    // The cases with a NUL inside give the length to std::string, since it would otherwise stop at
    // the NUL. For ill-formed text, a sequence that begins well and is cut short counts as one
    // part, so E2 82 gives one replacement character, while C0 can begin nothing and C0 AF gives
    // two.
    const Case cases[] = {
        {"", "\"\""},
        {"55 \"cases\" \\ /", "\"55 \\\"cases\\\" \\\\ /\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {std::string("\0\x01\x1B\x1F\x7F", 5), "\"\\u0000\\u0001\\u001b\\u001f\\u007f\""},
        {"\xC2\x80\xC2\x9B\xC2\x9F", "\"\\u0080\\u009b\\u009f\""},  // C1, CSI among them
        {"\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9", "\"\\u202a\\u202e\\u2066\\u2069\""},
        {"\xC2\xA0\xC3\xA9\xE2\x80\xA9\xE2\x9C\x93\xF0\x9F\x90\xB4",  // none of them
         "\"\xC2\xA0\xC3\xA9\xE2\x80\xA9\xE2\x9C\x93\xF0\x9F\x90\xB4\""},
        // Each ill-formed part becomes one U+FFFD.
        {"55\xFF", "\"55\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"\xF4\x90\x80\x80!", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!\""},
    };
    for (const Case& c : cases) {
        const std::string json = json_string(c.text);
        EXPECT_EQ(json, c.json) << testing::PrintToString(c.text);
        // The expected strings were written by hand, so the result also goes through the
        // independent JSON check; the newline is added because a report ends with one.
        EXPECT_TRUE(JsonCheck::whole(json + "\n")) << json;
    }
}

TEST(CliJson, HostileTextThroughEveryStringFieldOfBothObjects) {
    // The length of 9 keeps the NUL at the end of the first piece. The literal is broken after
    // \x9B because a hexadecimal escape takes as many digits as follow: joined to "1;31m", it
    // would swallow the 1.
    const std::string hostile = std::string("\"\\\n\x1B[2J\x07\0", 9) +
                                "\xC2\x9B"
                                "1;31m\xE2\x80\xAE\xE2\x81\xA6\xFF\xC0\xAF\xE2\x82";
    // The two reports are filled in directly because the command refuses a target that is not
    // valid UTF-8. The writers must hold up by themselves, since a text can reach them by other
    // ways than the options.
    pdc::cli::Report run;
    run.objectif = hostile;
    run.temps = hostile;
    pdc::cli::TourReport tour;
    tour.objectif = hostile;
    tour.temps = hostile;
    std::ostringstream run_json, tour_json;
    pdc::cli::write_run_json(run_json, run);
    pdc::cli::write_tour_json(tour_json, tour);
    for (const std::string& json : {run_json.str(), tour_json.str()}) {
        EXPECT_TRUE(JsonCheck::whole(json)) << json;
        // Valid JSON is not enough: JSON allows some control characters to stand unescaped, and
        // those could still act on a terminal that shows the report.
        EXPECT_FALSE(JsonCheck::has_raw_hidden_control(json)) << json;
        EXPECT_NE(json.find("\"objectif\":\"\\\"\\\\\\n\\u001b[2J\\u0007\\u0000\\u009b1;31m"
                            "\\u202e\\u2066\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\","),
                  std::string::npos)
            << json;
    }
    // Through the command itself: a target of controls and quotes (it must be
    // UTF-8 to be taken at all).
    const std::string target = "5\"\x1B]0;t\x07\xC2\x9B\xE2\x80\xAE";
    // This target is valid UTF-8, so it is accepted and comes back escaped in the report. The one
    // below ends in a byte that is not, and it is refused with status 2 and no output.
    const Outcome o = call({"--target", target, "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(JsonCheck::whole(o.out)) << o.out;
    EXPECT_NE(o.out.find("\"objectif\":\"5\\\"\\u001b]0;t\\u0007\\u009b\\u202e\","),
              std::string::npos)
        << o.out;
    const Outcome refused = call({"--target", "5\xFF", "--json"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
}

TEST(CliJson, SecondsAreValidJsonForEveryFiniteTime) {
    using pdc::cli::seconds_json;
    struct Case {
        double days;
        const char* seconds;
    };
    // The time is kept in days and reported in seconds, 86400 to the day: 1.5 hours are 5400
    // seconds. From 10^15 seconds on the exponent form is used. In the last three cases the
    // product is beyond what a double holds; plain multiplication would give infinity, for which
    // JSON has no number.
    const Case cases[] = {
        {0, "0.000"},
        {1.5 / 24, "5400.000"},
        {-0.5, "-43200.000"},
        {1e10, "864000000000000.000"},  // just under 10^15 seconds: still three decimals
        {1.2e10, "1.0368e+15"},
        {1e56, "8.64e+60"},
        // Past the range of a double once multiplied: the exact product of
        // 86400 and the days as they print.
        {1.7e308, "1.4688e+313"},
        {-1.7e308, "-1.4688e+313"},
        {std::numeric_limits<double>::max(), "1.5532068685210407648e+313"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seconds_json(c.days), c.seconds) << c.days;
        EXPECT_TRUE(JsonCheck::whole(std::string(c.seconds) + "\n")) << c.seconds;
    }
    // The shortened text has to read back as the very double that the multiplication gives, so
    // writing 8.64e+60 loses nothing.
    EXPECT_EQ(std::strtod(seconds_json(1e56).c_str(), nullptr), 1e56 * 86400) << "reads back";
}
