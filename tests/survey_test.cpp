// SPDX-License-Identifier: MIT
// Surveys of the companion command: several runs in one call, each the run of
// the single call, written as JSON Lines, CSV or a table, and drawn as a heat
// map.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef PARCOURS_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include "cli/outputs/csv.h"
#include "cli/outputs/heatmap.h"
#include "cli/process/progress_line.h"
#include "cli/run/cli_run.h"
#include "cli/run/survey.h"
#include "cli_call.h"
#include "literal_search.h"
#include "tourfile/cli_locale.h"
#include "tourfile/json_check.h"
#include "tourfile/tour_fixture.h"

using cli_test::call;
using cli_test::Outcome;
using cli_test::without_time;
using pdc::cli::run;
using tour_test::JsonCheck;

namespace {

// getline drops the newline and adds no empty entry after a final one, so "a\nb\n" gives two
// lines. The tests rely on this when they count rows: a CSV survey of 256 runs has 257 lines, the
// header included. A carriage return would stay at the end of its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

// The value of a member of a flat JSON line, as it is written.
std::string member(const std::string& json, const std::string& key) {
    const std::string name = "\"" + key + "\":";
    const auto at = json.find(name);
    if (at == std::string::npos) return "<none>";
    const auto from = at + name.size();
    auto end = from;
    // The first character of the value decides where it ends: an array runs to its "]", a string
    // to the next quote, and a number or boolean up to the comma or brace after it. The + 1 keeps
    // the closing mark, so "board":[0,1], gives [0,1]. Nested arrays and escaped quotes are not
    // followed, which is enough for the flat lines and plain targets read here.
    if (json[from] == '[') {
        end = json.find(']', from) + 1;
    } else if (json[from] == '"') {
        end = json.find('"', from + 1) + 1;
    } else {
        end = json.find_first_of(",}", from);
    }
    return json.substr(from, end - from);
}

// Only the first character is tested, and the last is then dropped with it. Numbers and booleans
// pass unchanged, which lets JSON values be compared with bare CSV fields.
std::string unquoted(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' ? s.substr(1, s.size() - 2) : s;
}

// Splits at every comma without regard to quotes, so it suits only rows whose fields need no
// quoting, such as those of target 55.
std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream s(row);
    for (std::string f; std::getline(s, f, ',');) out.push_back(f);
    // getline yields nothing after a last comma, so the empty last field is added by hand: "a,,"
    // splits into "a" and "", and this makes the third field.
    if (!row.empty() && row.back() == ',') out.emplace_back();
    return out;
}

// A stream that takes nothing, as a full disk would.
struct Refusing : std::streambuf {
    // The buffer has no put area, so single characters arrive here and blocks go to xsputn. Both
    // report that nothing was taken, which makes the ostream set its badbit on the first write.
    // Flushing alone would not fail, as the inherited sync still reports success.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// 64 starts, one target, two detections and two orderings make 256 runs, the count that the tests
// built on this list expect.
const std::vector<std::string> kEvery55 = {"--start",     "all",  "--target",   "55",
                                           "--detection", "both", "--ordering", "both"};

// The list is taken by value, so the shared constant stays as it is for the other tests.
std::vector<std::string> with(std::vector<std::string> args,
                              std::initializer_list<std::string> extra) {
    args.insert(args.end(), extra);
    return args;
}

}  // namespace

TEST(Survey, RunsGoByStartThenTargetThenDetectionThenOrdering) {
    pdc::cli::Options o;
    // The starts are given out of order on purpose: the runs must keep the order of the list, with
    // 10 before 0, and not sort it.
    o.starts = {10, 0};
    o.targets = {"40", "55"};
    o.detections = {false, true};
    o.orderings = {false, true};
    const auto runs = pdc::cli::survey_runs(o);
    ASSERT_EQ(runs.size(), 16u);
    struct Want {
        int start;
        const char* target;
        bool detection, ordering;
        std::size_t board;
    };
    const Want want[] = {{10, "40", false, false, 0}, {10, "40", false, true, 1},
                         {10, "40", true, false, 2},  {10, "40", true, true, 3},
                         {10, "55", false, false, 4}, {0, "40", false, false, 0}};
    for (std::size_t i = 0; i < 6; ++i) {
        // The first five entries are runs 0 to 4; the sixth is run 8, the first of the second
        // start, since each start has 2 targets x 2 detections x 2 orderings = 8 runs. Its board
        // is 0 again: a board stands for a target and option set, and the start only picks the
        // square on it.
        const std::size_t at = i < 5 ? i : 8;
        const auto& r = runs[at];
        EXPECT_EQ(r.request.start, want[i].start) << at;
        EXPECT_EQ(r.request.target, want[i].target) << at;
        EXPECT_EQ(r.request.detection, want[i].detection) << at;
        EXPECT_EQ(r.request.ordering, want[i].ordering) << at;
        EXPECT_EQ(r.board, want[i].board) << at;
    }
}

TEST(Survey, EveryLineIsTheRunOfTheSingleCall) {
    const Outcome o = call(with(kEvery55, {"--json"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const auto lines = lines_of(o.out);
    ASSERT_EQ(lines.size(), 256u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // lines_of took the newline off; it is put back so that the check sees the record as it
        // was written.
        ASSERT_TRUE(JsonCheck::whole(line + "\n")) << line;
        // The documented order, and no limit to tell.
        const int start = static_cast<int>(i / 4);
        const bool detection = i % 4 >= 2;
        const bool ordering = i % 2 == 1;
        ASSERT_EQ(member(line, "start"), '"' + pdc::cli::square_name(start) + '"') << i;
        ASSERT_EQ(member(line, "detection"), detection ? "true" : "false") << i;
        ASSERT_EQ(member(line, "ordering"), ordering ? "true" : "false") << i;
        ASSERT_EQ(member(line, "max_attempts"), "<none>");
        // Every counter and square against the plain second implementation.
        const literal::Result want = literal::run(start, "55", detection, ordering);
        // The cast selects an integer overload of to_string, so the counter is compared as plain
        // digits with no decimal part.
        ASSERT_EQ(member(line, "avance"), std::to_string(static_cast<long long>(want.avance))) << i;
        ASSERT_EQ(member(line, "recule"), std::to_string(static_cast<long long>(want.recule))) << i;
        ASSERT_EQ(member(line, "indice_max"), std::to_string(want.max_index)) << i;
        std::string board = "[";
        for (std::size_t n = 0; n < 64; ++n) {
            if (n) board += ',';
            // A square counts as visited when its free is 0 and then shows its index; the others
            // are written as 0, as in the command's JSON.
            board += std::to_string(want.cases[n].free == 0 ? want.cases[n].index : 0);
        }
        ASSERT_EQ(member(line, "board"), board + "]") << i;
        ASSERT_EQ(member(line, "stopped"), "false");
    }
    // A sample, whole, against the single call for that run.
    for (const std::size_t i : {0u, 1u, 2u, 3u, 77u, 142u, 201u, 255u}) {
        const Outcome single = call({"--start", pdc::cli::square_name(static_cast<int>(i / 4)),
                                     "--target", "55", "--detection", i % 4 >= 2 ? "on" : "off",
                                     "--ordering", i % 2 ? "on" : "off", "--json"});
        EXPECT_EQ(without_time(lines[i] + "\n"), without_time(single.out)) << i;
    }
}

TEST(Survey, CsvHoldsTheFiguresOfTheJsonLines) {
    const Outcome json = call(with(kEvery55, {"--json"}));
    const Outcome csv = call(with(kEvery55, {"--csv"}));
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = lines_of(csv.out);
    const auto lines = lines_of(json.out);
    ASSERT_EQ(rows.size(), 257u);
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(rows[0],
              "start,target,objectif,detection,ordering,max_attempts,avance,recule,indice_max,"
              "stopped,seconds,closed");
    // Rows end in a bare line feed. A carriage return would also stick to the last field, since
    // lines_of splits at "\n" alone.
    EXPECT_EQ(csv.out.find('\r'), std::string::npos);
    const std::vector<std::string> header = fields(rows[0]);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> row = fields(rows[i + 1]);
        ASSERT_EQ(row.size(), header.size()) << rows[i + 1];
        for (std::size_t k = 0; k < header.size(); ++k) {
            // The two outputs come from separate calls, so their times may differ. The limit is
            // the other special column: with none set, JSON leaves the member out while CSV keeps
            // an empty field, so that each row has as many fields as the header.
            if (header[k] == "seconds") continue;
            const std::string want =
                header[k] == "max_attempts" ? "" : unquoted(member(lines[i], header[k]));
            ASSERT_EQ(row[k], want) << header[k] << " of row " << i;
        }
    }
}

TEST(Survey, CsvFieldsAreQuotedAsRfc4180QuotesThem) {
    struct Case {
        const char* text;
        const char* field;
    };
    // A comma, a quote, a line feed or a carriage return calls for quoting, and a quote inside is
    // doubled: 5"x becomes "5""x". Spaces, semicolons and accented letters do not, and an empty
    // text stays an empty field.
    for (const Case& c :
         {Case{"55", "55"}, Case{"", ""}, Case{"a,b", "\"a,b\""}, Case{"5\"x", "\"5\"\"x\""},
          Case{"a\nb", "\"a\nb\""}, Case{"a\rb", "\"a\rb\""}, Case{"é ;", "é ;"}})
        EXPECT_EQ(pdc::cli::csv_field(c.text), c.field) << c.text;
    // Through the command, for a single run too.
    const Outcome o = call({"--start", "c2", "--target", "9\"\n", "--csv"});
    ASSERT_EQ(o.status, 0) << o.err;
    // The quoted field holds a line feed, so the row spans two physical lines and lines_of would
    // cut it. The 16 characters after the header show both forms of the target: the number read
    // from it, 9, and then the text as given, quoted.
    EXPECT_EQ(o.out.substr(o.out.find('\n') + 1, 16), "c2,9,\"9\"\"\n\",true");
}

TEST(Survey, RunsPastTheLimitAreStoppedAndTheStatusIs3) {
    const Outcome o = call({"--start", "all", "--target", "64", "--detection", "both", "--ordering",
                            "both", "--max-attempts", "2e7", "--json"});
    EXPECT_EQ(o.status, 3) << o.err;
    const auto lines = lines_of(o.out);
    ASSERT_EQ(lines.size(), 256u);
    int stopped = 0;
    for (const std::string& line : lines) {
        // The limit may be typed in exponent form, but it is reported as a whole number.
        ASSERT_EQ(member(line, "max_attempts"), "20000000") << line;
        const bool reached = member(line, "indice_max") == "64";
        // Reaching step 64 and being stopped exclude each other here, and a stopped run has made
        // exactly as many forward attempts as the limit, neither one more nor one fewer.
        ASSERT_EQ(member(line, "stopped"), reached ? "false" : "true") << line;
        if (!reached) {
            ASSERT_EQ(member(line, "avance"), "20000000") << line;
            ++stopped;
        }
    }
    // With both options every tour is quick; without the ordering many are not.
    EXPECT_GT(stopped, 0);
    // 128 is the number of runs with the ordering off, half of the 256. One stopped run is enough
    // to make the status of the whole survey 3.
    EXPECT_LT(stopped, 128);
    // Limits that stop nothing leave the status 0.
    EXPECT_EQ(call({"--start", "a1,c2", "--target", "64", "--max-attempts", "1e6"}).status, 0);
}

TEST(Survey, TheTextIsATableOfOneLinePerRun) {
    const Outcome o = call({"--start", "g2,h8", "--target", "64", "--detection", "off",
                            "--ordering", "off", "--max-attempts", "3e5"});
    EXPECT_EQ(o.status, 3);
    // g2 finishes at 234979 forward attempts, below the limit of 300000, so its last column is
    // empty. h8 is cut at the limit with 61 as its highest step, and it alone makes the status 3.
    // The text is compared exactly, so both times must show as zero seconds.
    EXPECT_EQ(o.out,
              "start  target  detection  ordering            avance            recule  "
              "indice max  temps     stopped\n"
              "g2         64  off        off                 234979            140467          "
              "64  00:00:00\n"
              "h8         64  off        off                 300000            176422          "
              "61  00:00:00  --max-attempts\n");
}

TEST(Survey, ASingleRunKeepsItsReportBesideTheHeatMap) {
    const std::vector<std::string> c2 = {"--start", "c2", "--target", "20"};
    // The SVG and the JSON report would share one stream, so the call is refused. With the map
    // sent to a file, as below, the same options work.
    const Outcome json = call(with(c2, {"--json", "--max-attempts", "1e9", "--heatmap", "-"}));
    EXPECT_EQ(json.status, 2) << "two things on standard output";
    const tour_test::TempDir dir;
    const Outcome lone =
        call(with(c2, {"--json", "--max-attempts", "1e9", "--heatmap", dir / "map.svg"}));
    ASSERT_EQ(lone.status, 0) << lone.err;
    // Asking for a heat map must not turn a single run into a survey: its report has to match that
    // of the plain call once both have passed through without_time.
    EXPECT_EQ(without_time(lone.out), without_time(call(with(c2, {"--json"})).out));
    const Outcome text = call(with(c2, {"--heatmap", "-"}));
    // rfind with position 0 can match only at the very start, so this asks that standard output
    // begin with the XML declaration. The text report gives way and moves whole to standard error.
    EXPECT_EQ(text.out.rfind("<?xml", 0), 0u);
    EXPECT_EQ(text.err, call(c2).out);
}

TEST(Survey, CombinationsThatCannotWorkAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--start", "all", "--save", "t.pcv"},
         "--save is for a single run and cannot be combined with --start all"},
        {{"--target", "40,55", "--svg", "t.svg"},
         "--svg is for a single run and cannot be combined with --target 40,55"},
        {{"--csv", "--save", "t.pcv"},
         "--save is for a single run and cannot be combined with --csv"},
        {{"--open", "t.pcv", "--start", "a1,b1"},
         "--open replays one tour file and cannot be combined with --start a1,b1, which makes "
         "several runs"},
        {{"--ordering", "both", "--open", "t.pcv"},
         "--open replays one tour file and cannot be combined with --ordering both"},
        {{"--open", "t.pcv", "--csv"}, "--open cannot be combined with --csv"},
        {{"--json", "--csv"}, "--json and --csv would both write to standard output"},
        {{"--csv", "--heatmap", "-"}, "--csv and --heatmap - would both write"},
        {{"--target", "40,,64"}, "bad --target '40,,64' (an item of the list is empty)"},
        {{"--target", ","}, "(an item of the list is empty)"},
        {{"--start", "all,a1"}, "bad --start 'all,a1' (a1 to h8, 0 to 63, all, or a list"},
        {{"--start", "a1,"}, "bad --start 'a1,'"},
        {{"--start", "a1,,b2"}, "bad --start 'a1,,b2'"},
        {{"--detection", "all"}, "bad --detection 'all' (on, off or both)"},
        {{"--heatmap", ""}, "bad --heatmap '' (a file name, or -)"},
    };
    // Each message is looked for as a fragment, as the error text also holds a prefix and a hint.
    // A refusal must leave standard output empty, so that a pipe never receives half a result.
    for (const Case& c : cases) {
        const Outcome o = call(c.args);
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    // A list given, then one square: one run, which may save.
    EXPECT_EQ(call({"--start", "all", "--start", "b1", "--target", "5", "--svg", "-"}).status, 0);
    // The words of the new refusals in French.
    const tour_test::MessagesIn french("fr_FR.UTF-8");
    if (!french.ok()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is missing";
    EXPECT_EQ(call({"--start", "all", "--save", "t.pcv"}).err,
              "parcours-cli: --save ne vaut que pour une seule recherche et ne peut pas être "
              "utilisé avec --start all ; voir « parcours-cli --help »\n");
    EXPECT_EQ(call({"--open", "t.pcv", "--start", "all"}).err,
              "parcours-cli: --open rejoue un seul fichier de parcours et ne peut pas être utilisé "
              "avec --start all, qui lance plusieurs recherches ; voir « parcours-cli --help »\n");
    EXPECT_EQ(call({"--target", "1,,2"}).err,
              "parcours-cli: --target « 1,,2 » incorrect (un élément de la liste est vide) ; voir "
              "« parcours-cli --help »\n");
}

TEST(Survey, AnInterruptEndsTheSurveyAfterTheRunUnderWay) {
    // The flag is up from the start: h8 stops at its first time tick, after
    // 8000 attempts, exactly as a limit of 8000 stops it, and nothing runs
    // after it.
    const std::atomic<bool> interrupted{true};
    pdc::cli::Console console;
    console.interrupt = &interrupted;
    const std::vector<std::string> survey = {
        "--start", "h8", "--target", "64", "--detection", "off", "--ordering", "both", "--json"};
    // The ordering "both" asks for two runs, the first with it off. Only that one may appear in
    // the output, which is why the single limited call below has the ordering off.
    const Outcome o = call(survey, console);
    // 130 is the shell's convention for a program ended by Ctrl-C: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(o.status, 130);
    EXPECT_EQ(o.err, "parcours-cli: interrupted in run 1 of 2: the runs up to it are shown\n");
    const Outcome limited = call({"--start", "h8", "--target", "64", "--detection", "off",
                                  "--ordering", "off", "--max-attempts", "8000", "--json"});
    EXPECT_EQ(without_time(o.out), without_time(limited.out));
    EXPECT_NE(o.out.find("\"stopped\":true,"), std::string::npos);
    // A run too short to tick is done whole, and the survey ends after it.
    const Outcome quick = call({"--start", "a1,b1,c1", "--target", "20", "--csv"}, console);
    EXPECT_EQ(quick.status, 130);
    // Three starts were asked for, but only the header and the row of a1 are written: the flag is
    // also heeded between runs, not just at a tick inside one.
    ASSERT_EQ(lines_of(quick.out).size(), 2u) << quick.out;
    // Its row whole and not stopped, whatever time it took (a sanitizer's
    // build may take a millisecond over it); an open tour.
    const std::string row = lines_of(quick.out).at(1);
    // The start square is step 1, so reaching step 20 without a retreat takes 19 forward attempts
    // and 0 back. The empty field between is the limit that was not given. The check stops before
    // the seconds, and the next one takes up the last field.
    EXPECT_TRUE(row.starts_with("a1,20,20,true,true,,19,0,20,false,")) << quick.out;
    EXPECT_TRUE(row.ends_with(",false")) << quick.out;
}

TEST(Survey, AFailedWriteStopsTheSurvey) {
    // A standard output that takes nothing, as a full disk would: the survey
    // ends after its first run, which the heat map shows alone.
    Refusing refusing;
    std::ostream out(&refusing);
    std::istringstream in;
    std::ostringstream err;
    const tour_test::TempDir dir;
    const std::string map = dir / "map.svg";
    // The limit would give 3; the failure wins.
    EXPECT_EQ(
        run(with(kEvery55, {"--max-attempts", "60", "--csv", "--heatmap", map}), in, out, err, {}),
        1);
    EXPECT_EQ(err.str(),
              "parcours-cli: cannot write to standard output: the system gave no reason\n");
    std::ifstream file(map);
    const std::string svg((std::istreambuf_iterator<char>(file)), {});
    std::size_t not_run = 0;
    // The "<" ties each match to text that ends right after "not run", as a square's title does.
    // Four boards of 64 squares make 256, and one run was made, so 255 are left.
    for (auto at = svg.find(": not run<"); at != std::string::npos;
         at = svg.find(": not run<", at + 1))
        ++not_run;
    EXPECT_EQ(not_run, 255u);
    // A heat map that cannot be written, after a table that could.
    const Outcome o = call({"--start", "a1,b1", "--target", "5", "--max-attempts", "2", "--heatmap",
                            dir / "missing/map.svg"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write to the file"), std::string::npos) << o.err;
    EXPECT_EQ(lines_of(o.out).size(), 3u) << o.out;
}

TEST(Survey, AnInterruptWhoseReportFailsSaysWhereItStopped) {
    // The report cannot be written and a Ctrl-C stopped the first run: the
    // user learns both, the stop last, and the status is the signal's.
    Refusing refusing;
    std::ostream out(&refusing);
    std::istringstream in;
    std::ostringstream err;
    const std::atomic<bool> interrupted{true};
    pdc::cli::Console console;
    console.interrupt = &interrupted;
    // Here three outcomes meet: the stopped run alone would give 3 and the failed write 1, but the
    // interrupt comes before both. The write error is still told, ahead of the interrupt.
    EXPECT_EQ(run({"--start", "h8", "--target", "64", "--detection", "off", "--ordering", "both",
                   "--json"},
                  in, out, err, console),
              130);
    EXPECT_EQ(err.str(),
              "parcours-cli: cannot write to standard output: the system gave no reason\n"
              "parcours-cli: interrupted in run 1 of 2: the runs up to it are shown\n");
}

TEST(Survey, TheProgressLineCountsTheRunsDone) {
    std::ostringstream out;
    pdc::cli::ProgressLine line(out, 4, 0.0);
    // The clock is passed in, so the test needs no waiting. The run starts at 10 s and ticks at 12
    // s, which makes 2 s and 8000 / 2 = 4000 attempts a second. Measured from 0 the rate would be
    // about 667, so this also shows that each run has its own start time.
    line.next_run(1, 3, 10.0);
    line.tick(8000, 30, 12.0);
    // The first "\r" goes back over the previous text, "\033[J" clears what a longer one left
    // behind, and the last "\r" leaves the cursor at the start of the line, ready to be written
    // over.
    EXPECT_EQ(out.str(),
              "\r1 of 3 runs done; 8000 attempts, highest step 30, 4000/s, 00:00:02, 4 threads"
              "\033[J\r");
}

#ifdef PARCOURS_HAVE_LIBXML2
namespace {

struct Cell {
    std::string fill, title;
};
struct Board {
    std::vector<std::string> captions;
    std::vector<Cell> cells;
    int stopped = 0;
};

// libxml2 returns a copy that the caller must free, so the text goes into a string first. A
// missing attribute reads as an empty string, which lets walk compare classes without testing for
// null.
std::string attr(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Entities come back resolved: "&lt;" in the SVG reads as "<", so tests compare captions with the
// plain text.
std::string content(xmlNode* n) {
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = reinterpret_cast<const char*>(c);
    xmlFree(c);
    return s;
}

// Visits the elements in document order and gives what it finds to the board opened last. Cells,
// captions and stop marks must therefore lie inside or after their board's element, and whatever
// comes before the first board is ignored.
void walk(xmlNode* node, std::vector<Board>& boards) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char*>(n->name);
        const std::string cls = attr(n, "class");
        if (cls == "board") boards.emplace_back();
        if (!boards.empty() && name == "rect" && cls == "cell") {
            std::string title;
            // The cell's title is its child element's text; if there were several children, the
            // last would win.
            for (xmlNode* c = n->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE) title = content(c);
            boards.back().cells.push_back({attr(n, "fill"), title});
        } else if (!boards.empty() && cls == "stopped") {
            // Any element of class "stopped" counts as one mark, so each stopped run must carry
            // that class on a single element.
            ++boards.back().stopped;
        } else if (!boards.empty() && name == "text" && boards.back().cells.empty()) {
            boards.back().captions.push_back(content(n));
        }
        // The legend is not entered, or its shapes and labels could be added to the board read
        // last.
        if (cls != "legend") walk(n->children, boards);
    }
}

// The boards of a heat map, read back with libxml2.
std::vector<Board> parse_heatmap(const std::string& text) {
    std::vector<Board> boards;
    // The file name serves only libxml2's messages, as the text is parsed from memory.
    // XML_PARSE_NONET forbids any network access while parsing.
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "map.svg", nullptr,
                                XML_PARSE_NONET);
    // The ASSERT macros return without a value and so cannot be used in a function that returns
    // one. This records the failure, and the test below it leaves before the null pointer is used.
    EXPECT_NE(doc, nullptr) << "not well-formed XML";
    if (!doc) return boards;
    xmlNode* root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "http://www.w3.org/2000/svg");
    walk(root->children, boards);
    xmlFreeDoc(doc);
    return boards;
}

// The lightness of a "#rrggbb" colour: viridis grows lighter from end to end.
double lightness(const std::string& hex) {
    const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    // A weighted sum of the channels, from 0 for black to 255 for white, as the weights add up to
    // 1. The palette's dark end #440154 gives about 21 and its light end #fde725 about 222.
    return 0.2126 * static_cast<double>((v >> 16) & 0xFF) +
           0.7152 * static_cast<double>((v >> 8) & 0xFF) + 0.0722 * static_cast<double>(v & 0xFF);
}

std::uint64_t attempts_of(const std::string& title) {
    // Skips the square's name and lets stoull stop at the first character that is not a digit:
    // "h8: 300000 forward attempts" gives 300000. The title must be that of a run that was made,
    // since "not run" has no digits there and would throw.
    return std::stoull(title.substr(title.find(": ") + 2));
}

}  // namespace

TEST(SurveyHeatMap, ABoardOf64SquaresForEachOptionSetOnOneScale) {
    const Outcome o = call(with(kEvery55, {"--heatmap", "-"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(lines_of(o.err).size(), 257u) << "the table goes to standard error";
    const std::vector<Board> boards = parse_heatmap(o.out);
    ASSERT_EQ(boards.size(), 4u);
    const char* sets[] = {"detection off, ordering off", "detection off, ordering on",
                          "detection on, ordering off", "detection on, ordering on"};
    std::vector<std::pair<std::uint64_t, double>> all;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        ASSERT_EQ(boards[b].cells.size(), 64u);
        EXPECT_EQ(boards[b].stopped, 0);
        ASSERT_EQ(boards[b].captions.size(), 2u);
        EXPECT_EQ(boards[b].captions[0], "target 55");
        EXPECT_EQ(boards[b].captions[1], sets[b]);
        for (std::size_t n = 0; n < 64; ++n) {
            const Cell& c = boards[b].cells[n];
            // Cells must come in the order of the square numbers, from a1 to h8, as the other
            // tests pick them by index.
            ASSERT_EQ(c.title.rfind(pdc::cli::square_name(static_cast<int>(n)) + ": ", 0), 0u)
                << c.title;
            ASSERT_NE(c.title.find(" forward attempts (avance), "), std::string::npos);
            all.emplace_back(attempts_of(c.title), lightness(c.fill));
        }
    }
    // One scale for every board: more attempts are never darker, anywhere
    // (but for the rounding of each channel to a byte).
    std::sort(all.begin(), all.end());
    for (std::size_t i = 1; i < all.size(); ++i)
        ASSERT_LE(all[i - 1].second, all[i].second + 1) << all[i].first;
    // The two ends of the palette lie about 200 apart on this measure, so a gap of more than 100
    // asks that the runs spread over at least half of it.
    EXPECT_LT(all.front().second + 100, all.back().second) << "the scale is used end to end";
    // The palette's ends and middle, as published.
    EXPECT_EQ(pdc::cli::viridis(0), "#440154");
    EXPECT_EQ(pdc::cli::viridis(0.5), "#21908c");
    EXPECT_EQ(pdc::cli::viridis(1), "#fde725");
}

TEST(SurveyHeatMap, StoppedRunsAreHatchedAndSquaresNotRunBlank) {
    const tour_test::TempDir dir;
    const std::string map = dir / "map.svg";
    // The target text comes through the caption, escaped.
    const Outcome o = call({"--start", "h8,g2", "--target", "64<&\x1b\"", "--detection", "off",
                            "--ordering", "off", "--max-attempts", "3e5", "--heatmap", map});
    ASSERT_EQ(o.status, 3) << o.err;
    std::ifstream file(map);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    const std::vector<Board> boards = parse_heatmap(text);
    ASSERT_EQ(boards.size(), 1u);
    const Board& b = boards[0];
    ASSERT_EQ(b.cells.size(), 64u);
    EXPECT_EQ(b.captions[0], "target 64<&\\033\" (read as 64)");
    EXPECT_EQ(b.stopped, 1);
    for (std::size_t n = 0; n < 64; ++n) {
        const Cell& c = b.cells[n];
        // 14 is g2, which finishes below the limit, and 63 is h8, which is stopped. Both must be
        // coloured, but only the title of h8 may speak of a stop.
        if (n == 14 || n == 63) {
            EXPECT_NE(c.fill, "#ffffff");
            EXPECT_EQ(c.title.find("stopped") != std::string::npos, n == 63) << c.title;
        } else {
            EXPECT_EQ(c.fill, "#ffffff") << n;
            EXPECT_EQ(c.title, pdc::cli::square_name(static_cast<int>(n)) + ": not run");
        }
    }
    EXPECT_NE(b.cells[63].title.find("h8: 300000 forward attempts (avance), "), std::string::npos)
        << b.cells[63].title;
    EXPECT_NE(b.cells[63].title.find("; stopped by --max-attempts"), std::string::npos);
}

TEST(SurveyHeatMap, TheScaleEndsOnTheDecadesOfTheFewestAndTheMostAttempts) {
    // Exact powers of ten at both ends (as --max-attempts 1e6 leaves them):
    // the scale is 10 to 1M, so they take the palette's two ends.
    pdc::cli::HeatMap map;
    map.boards.push_back({"64", false, false, {}});
    // The reference points into the vector of boards, so no board may be added while it is in use.
    auto& squares = map.boards[0].squares;
    squares[0] = {true, 10, 0, 5, 0, false, {}};
    squares[1] = {true, 1'000, 0, 9, 0, false, {}};
    squares[2] = {true, 1'000'000, 0, 30, 0, true, "--max-attempts"};
    const std::string svg = pdc::cli::heatmap_svg(map);
    const std::vector<Board> boards = parse_heatmap(svg);
    ASSERT_EQ(boards.size(), 1u);
    ASSERT_EQ(boards[0].cells.size(), 64u);
    EXPECT_EQ(boards[0].cells[0].fill, pdc::cli::viridis(0));
    // The scale is logarithmic: from 10 to 1000000 it spans five decades, and 1000 lies two of
    // them up, so (3 - 1) / (6 - 1) = 0.4.
    EXPECT_EQ(boards[0].cells[1].fill, pdc::cli::viridis(0.4));
    EXPECT_EQ(boards[0].cells[2].fill, pdc::cli::viridis(1));
    EXPECT_NE(svg.find(">1M</text>"), std::string::npos);
    // The top is already a power of ten, so rounding it up must leave it where it is.
    EXPECT_EQ(svg.find(">10M</text>"), std::string::npos) << "no empty decade on top";
}

TEST(SurveyHeatMap, RunsThatMakeNoAttemptStillHaveADecadeOfScale) {
    // Target 1 ends on its start: every count is the same, and the scale
    // still runs from 1 to 10, the squares at its start.
    const Outcome o = call({"--start", "a1,h8", "--target", "1", "--heatmap", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<Board> boards = parse_heatmap(o.out);
    ASSERT_EQ(boards.size(), 1u);
    ASSERT_EQ(boards[0].cells.size(), 64u);
    // With equal counts the fewest and the most coincide, and a scale without width could not
    // place them. Zero attempts has no finite logarithm either, so such a run must still land on
    // the palette's first colour.
    EXPECT_EQ(boards[0].cells[0].fill, pdc::cli::viridis(0));
    EXPECT_EQ(boards[0].cells[63].fill, pdc::cli::viridis(0));
    EXPECT_NE(o.out.find(">10</text>"), std::string::npos);
}

TEST(SurveyHeatMap, ATargetGivenAgainSharesTheBoardOfItsFirstTime) {
    // Six runs, two boards: the second "5" is run but drawn on the first's.
    const Outcome o = call({"--start", "a1,b1", "--target", "5,6,5", "--heatmap", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    // The table keeps a row for each run, the repeated target included: two starts x three
    // targets, plus the header, make 7 lines. Only the boards are merged.
    EXPECT_EQ(lines_of(o.err).size(), 7u) << o.err;
    const std::vector<Board> boards = parse_heatmap(o.out);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].captions.at(0), "target 5");
    EXPECT_EQ(boards[1].captions.at(0), "target 6");
    for (const Board& b : boards) {
        ASSERT_EQ(b.cells.size(), 64u);
        // White marks a square not run, so any other colour shows that both starts were drawn on
        // each board.
        EXPECT_NE(b.cells[0].fill, "#ffffff");
        EXPECT_NE(b.cells[1].fill, "#ffffff");
    }
}
#endif
