// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#ifdef PARCOURS_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include "cli/cli_options.h"
#include "cli/cli_run.h"

using pdc::cli::run;

namespace {
struct Outcome {
    int status;
    std::string out, err;
};

Outcome call(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = run(args, out, err);
    return {status, out.str(), err.str()};
}

// Runs a shell command line and returns its status and what it wrote to the
// pipe; "BIN" stands for the built binary.
Outcome shell(std::string line) {
    for (auto at = line.find("BIN"); at != std::string::npos; at = line.find("BIN"))
        line.replace(at, 3, PARCOURS_CLI_PATH);
    FILE* p = popen(line.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    std::size_t got;
    while ((got = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), got);
    const int rc = pclose(p);
    return {WEXITSTATUS(rc), out, ""};
}

Outcome spawn(const std::string& args) {
    return shell("BIN " + args + " 2>/dev/null");
}

// The JSON without its two time members, which differ from run to run.
std::string without_time(std::string json) {
    for (const char* key : {"\"temps\":", "\"seconds\":"}) {
        const auto at = json.find(key);
        if (at != std::string::npos) json.erase(at, json.find(',', at) + 1 - at);
    }
    return json;
}

bool has_french_locale() {
    const std::string saved = std::setlocale(LC_MESSAGES, nullptr);
    const bool ok = std::setlocale(LC_MESSAGES, "fr_FR.UTF-8") != nullptr;
    std::setlocale(LC_MESSAGES, saved.c_str());
    return ok;
}
}  // namespace

TEST(Cli, JsonOfTheA1RunToTen) {
    const Outcome o = call(
        {"--start", "A1", "--target", "10", "--detection", "off", "--ordering", "off", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("{\"version\":\"" PARCOURS_VERSION "\",\"start\":\"a1\",\"target\":10,"
                          "\"objectif\":\"10\",\"detection\":false,\"ordering\":false,"
                          "\"avance\":9,\"recule\":0,\"temps\":\"00:00:00\",\"seconds\":",
                          0),
              0u)
        << o.out;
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
    EXPECT_NE(o.out.find("\n 2            1"), std::string::npos) << o.out;
    for (const char* word : {"temps ", "avance ", "recule ", "indice max "})
        EXPECT_NE(o.out.find(word), std::string::npos) << word;
}

TEST(Cli, TargetsAreReadAsTheWindowReadsThem) {
    struct Case {
        const char* text;
        const char* json;
    };
    for (const Case& c : {Case{"12.5", "\"target\":12,"}, Case{"abc", "\"target\":0,"},
                          Case{"100", "\"target\":32,"}, Case{"13.5", "\"target\":14,"}}) {
        const Outcome o = call({"--target", c.text, "--json"});
        EXPECT_EQ(o.status, 0);
        EXPECT_NE(o.out.find(c.json), std::string::npos) << c.text << ": " << o.out;
    }
}

TEST(Cli, FullTourIsReportedClosedOrOpen) {
    const Outcome o = call({"--start", "d4", "--target", "64", "--json"});
    ASSERT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("\"target\":64,"), std::string::npos);
    EXPECT_NE(o.out.find("\"closed\":"), std::string::npos);
    EXPECT_NE(o.out.find("\"indice_max\":64,"), std::string::npos);
}

TEST(Cli, MaxAttemptsStopsTheRunWithStatus3) {
    const Outcome o = call({"--target", "64", "--detection", "off", "--ordering", "off",
                            "--max-attempts", "5000", "--json"});
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.out.find("\"avance\":5000,"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"stopped\":true,"), std::string::npos) << o.out;
    // A limit the run stays under changes nothing.
    const Outcome under = call({"--target", "20", "--max-attempts", "5e10", "--json"});
    EXPECT_EQ(under.status, 0);
    EXPECT_EQ(without_time(under.out), without_time(call({"--target", "20", "--json"}).out));
}

TEST(Cli, AttemptLimitsAreWholeNumbersInDigitsOrWithAnExponent) {
    using pdc::cli::parse_attempts;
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
    for (const char* text : {"", "-1", "+5", "1x", "1.5", "1e-3", "1.55e1", "5e", "e5", ".5e1",
                             "0x10", " 5", "9007199254740993", "1e17", "5e99999999999"})
        EXPECT_EQ(parse_attempts(text), std::nullopt) << text;
}

TEST(Cli, MaxAttemptsWrittenOutOrWithAPowerOfTen) {
    struct Case {
        const char* text;
        std::int64_t attempts;
    };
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
        ASSERT_TRUE(r) << c.text << ": " << r.error();
        EXPECT_EQ(r->max_attempts, c.attempts) << c.text;
    }
}

TEST(Cli, ThreadsChangeNothingButTheTime) {
    // B1 to 64 without either option: about 8.7 million attempts, long enough
    // for the helper threads to join in.
    auto without_time = [](std::string json) {
        for (const char* key : {"\"temps\":", "\"seconds\":"}) {
            const auto at = json.find(key);
            if (at != std::string::npos) json.erase(at, json.find(',', at) + 1 - at);
        }
        return json;
    };
    auto with = [&](std::vector<std::string> args, const char* threads, int status) {
        args.insert(args.end(), {"--json", "--threads", threads});
        const Outcome o = call(args);
        EXPECT_EQ(o.status, status) << o.err;
        return without_time(o.out);
    };
    const std::vector<std::string> plain = {"--start",     "b1",  "--target",   "64",
                                            "--detection", "off", "--ordering", "off"};
    const std::string one = with(plain, "1", 0);
    EXPECT_NE(one.find("\"avance\":8653941,"), std::string::npos) << one;
    EXPECT_EQ(with(plain, "4", 0), one);
    // C2 to 64 with the dead-end test, stopped after five million attempts.
    const std::vector<std::string> limited = {"--start",    "c2",  "--target",       "64",
                                              "--ordering", "off", "--max-attempts", "5e6"};
    const std::string cut = with(limited, "1", 3);
    EXPECT_NE(cut.find("\"avance\":5000000,"), std::string::npos) << cut;
    EXPECT_EQ(with(limited, "4", 3), cut);
}

TEST(Cli, UsageErrorsNameTheArgument) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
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
        {{"--threads", "65"}, "65"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"extra"}, "extra"},
        {{"--", "--json"}, "--json"},
        {{"--json=1"}, "--json"},
        {{"--svg", ""}, "--svg"},
        {{"--gradient"}, "--gradient"},
        // Standard output carries one thing only.
        {{"--json", "--save", "-"}, "--save -"},
        {{"--svg", "-", "--json"}, "--svg -"},
        {{"--save", "-", "--svg", "-"}, "--svg -"},
    };
    for (const Case& c : cases) {
        const Outcome o = call(c.args);
        EXPECT_EQ(o.status, 2) << c.named;
        EXPECT_TRUE(o.out.empty());
        EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    }
    // "--" alone ends the options and changes nothing.
    EXPECT_EQ(call({"--target", "5", "--json", "--"}).status, 0);
}

TEST(Cli, HelpAndVersion) {
    EXPECT_NE(call({"--help"}).out.find("--max-attempts"), std::string::npos);
    EXPECT_EQ(call({"--version"}).out, "parcours-cli " PARCOURS_VERSION "\n");
}

TEST(Cli, ManPageDescribesEveryOptionAndExitStatusOfTheHelp) {
    std::ifstream file(PARCOURS_CLI_MAN_PAGE);
    ASSERT_TRUE(file) << PARCOURS_CLI_MAN_PAGE;
    const std::string man((std::istreambuf_iterator<char>(file)), {});
    const std::string help = pdc::cli::usage();
    int options = 0;
    for (auto at = help.find("--"); at != std::string::npos; at = help.find("--", at + 1)) {
        std::size_t end = at + 2;
        while (end < help.size() &&
               (std::islower(static_cast<unsigned char>(help[end])) || help[end] == '-'))
            ++end;
        if (end == at + 2 || (at > 0 && help[at - 1] == '-')) continue;
        ++options;
        // Written with roff's minus signs, and not as the start of a longer name.
        std::string roff;
        for (char c : help.substr(at, end - at)) roff += c == '-' ? "\\-" : std::string(1, c);
        bool found = false;
        for (auto m = man.find(roff); m != std::string::npos && !found; m = man.find(roff, m + 1)) {
            const char next = m + roff.size() < man.size() ? man[m + roff.size()] : ' ';
            found = !std::islower(static_cast<unsigned char>(next)) && next != '\\';
        }
        EXPECT_TRUE(found) << help.substr(at, end - at);
    }
    EXPECT_GE(options, 12);
    for (const char* status : {"0", "1", "2", "3"})
        EXPECT_NE(man.find(std::string(".TP\n.B ") + status + "\n"), std::string::npos) << status;
}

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
    const Outcome limited =
        spawn("--target 64 --detection off --ordering off --max-attempts 10 --json");
    EXPECT_EQ(limited.status, 3);
    EXPECT_NE(limited.out.find("\"avance\":10,"), std::string::npos);
}

TEST(CliProcess, AFailedWriteToStandardOutputIsAnError) {
    // Only the messages reach the pipe: standard output goes to a full disk.
    for (const char* args : {"--target 5 --json", "--target 5", "--target 5 --save -",
                             "--target 5 --svg -", "--help", "--version"}) {
        const Outcome o = shell(std::string("BIN ") + args + " 2>&1 >/dev/full");
        EXPECT_EQ(o.status, 1) << args;
        EXPECT_NE(o.out.find("parcours-cli: cannot write to standard output: no space left"),
                  std::string::npos)
            << args << ": " << o.out;
    }
    const Outcome svg = shell("BIN --target 5 --svg /dev/full 2>&1 >/dev/null");
    EXPECT_EQ(svg.status, 1);
    EXPECT_NE(svg.out.find("cannot write to the file '/dev/full'"), std::string::npos) << svg.out;
}

TEST(CliProcess, MessagesFollowTheLocaleAndJsonDoesNot) {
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

    const std::string run = "BIN --start c2 --target 12.5 --detection off --json";
    EXPECT_EQ(without_time(shell(french + run).out), without_time(shell(c + run).out));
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

void walk(xmlNode* node, Svg& svg) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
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
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "board.svg", nullptr,
                                XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << "not well-formed XML";
    if (!doc) return svg;
    xmlNode* root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), "http://www.w3.org/2000/svg");
    walk(root->children, svg);
    xmlFreeDoc(doc);
    return svg;
}
}  // namespace

TEST(CliSvg, TheBoardOfAFullTourWithItsNumbersPathAndStart) {
    const Outcome o = call({"--start", "c2", "--target", "64", "--svg", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("indice max  64"), std::string::npos) << "the report goes to stderr";
    EXPECT_LT(o.out.size(), 16000u);
    const Svg svg = parse_svg(o.out);

    std::set<int> numbers;
    std::string coordinates;
    for (const auto& [content, fill] : svg.texts) {
        if (std::isdigit(static_cast<unsigned char>(content[0])) && !fill.empty()) {
            numbers.insert(std::stoi(content));
            EXPECT_EQ(fill, content == "1" ? "#ff0000" : "#ffffff") << content;
        } else {
            coordinates += content;
        }
    }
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
    EXPECT_EQ(std::count(svg.points.begin(), svg.points.end(), ','), 64);
}

TEST(CliSvg, GradientColoursAreTheReplays) {
    // a1 to 64: the squares of steps 1, 21, 42, 43 and 64 by their place.
    const Outcome o = call({"--start", "a1", "--target", "64", "--json"});
    const Outcome pic = call({"--start", "a1", "--target", "64", "--svg", "-", "--gradient"});
    ASSERT_EQ(pic.status, 0);
    const std::string board = o.out.substr(o.out.find("\"board\":[") + 9);
    std::vector<int> steps;
    std::istringstream in(board);
    for (int v; steps.size() < 64 && in >> v; in.ignore()) steps.push_back(v);
    ASSERT_EQ(steps.size(), 64u);
    const Svg svg = parse_svg(pic.out);
    ASSERT_EQ(svg.fills.size(), 64u);
    const std::pair<int, const char*> colours[] = {
        {1, "#003700"},  {21, "#00ff00"}, {22, "#00eb37"}, {42, "#0000ff"},
        {43, "#2d00ff"}, {56, "#af0000"}, {64, "#ff0000"}};
    for (const auto& [step, colour] : colours) {
        const auto n = std::find(steps.begin(), steps.end(), step) - steps.begin();
        EXPECT_EQ(svg.fills[static_cast<std::size_t>(n)], colour) << "step " << step;
    }
}
#endif
