#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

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

// Runs the installed-style binary through the shell and returns its output.
Outcome spawn(const std::string& args) {
    const std::string cmd = std::string(PARCOURS_CLI_PATH) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    std::size_t got;
    while ((got = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), got);
    const int rc = pclose(p);
    return {WEXITSTATUS(rc), out, ""};
}
}  // namespace

TEST(Cli, JsonOfTheA1RunToTen) {
    const Outcome o = call(
        {"--start", "A1", "--target", "10", "--detection", "off", "--ordering", "off", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"start\":\"a1\",\"target\":10,\"detection\":false,\"ordering\":false,"
                         "\"avance\":9,\"recule\":0,\"indice_max\":10,"),
              std::string::npos)
        << o.out;
    EXPECT_NE(
        o.out.find(
            "\"path\":[\"a1\",\"c2\",\"e1\",\"g2\",\"e3\",\"d1\",\"b2\",\"d3\",\"c1\",\"a2\"]"),
        std::string::npos);
    EXPECT_NE(o.out.find("\"board\":[1,0,9,6,3,0,0,0,10,7,2,"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"closed\":false}"), std::string::npos);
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
                          {"999999999999999999", 999999999999999999}};
    for (const Case& c : cases) {
        const pdc::cli::ParseResult r = pdc::cli::parse({"--max-attempts", c.text});
        ASSERT_TRUE(r.error.empty()) << c.text << ": " << r.error;
        EXPECT_EQ(r.options.max_attempts, c.attempts) << c.text;
    }
}

TEST(Cli, ThreadsChangeNothingButTheTime) {
    // B1 to 64 without either option: about 8.7 million attempts, long enough
    // for the helper threads to join in.
    auto without_time = [](std::string json) {
        const auto at = json.find("\"temps\":");
        return json.erase(at, json.find(',', at) - at);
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
        {{"--json=1"}, "--json"},
    };
    for (const Case& c : cases) {
        const Outcome o = call(c.args);
        EXPECT_EQ(o.status, 2) << c.named;
        EXPECT_TRUE(o.out.empty());
        EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    }
}

TEST(Cli, HelpAndVersion) {
    EXPECT_NE(call({"--help"}).out.find("--max-attempts"), std::string::npos);
    EXPECT_EQ(call({"--version"}).out.rfind("parcours-cli ", 0), 0u);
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
