// SPDX-License-Identifier: MIT
// Runs kept in a checkpoint and gone on with: stopped for each checkpoint,
// resumed in another call with other threads and limits, killed and resumed,
// and the time of every piece counted; files that are not a checkpoint to go
// on from are refused with their cause; outputs that would overwrite each
// other or their input are refused before anything runs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "checkpoint/checkpoint.h"
#include "cli/run/cli_run.h"
#include "cli_call.h"
#include "cli_child.h"
#include "tourfile/cli_locale.h"
#include "tourfile/json_check.h"
#include "tourfile/tour_fixture.h"

using cli_test::call;
using cli_test::Child;
using cli_test::Outcome;
using cli_test::without_time;
using tour_test::Bytes;
using tour_test::read_bytes;
using tour_test::TempDir;
using tour_test::write_bytes;

namespace {

std::vector<std::string> with(std::vector<std::string> args,
                              std::initializer_list<std::string> extra) {
    args.insert(args.end(), extra);
    return args;
}

// A clock on which every reading is a second after the one before: each
// time tick of a run finds a checkpoint due.
pdc::cli::Console every_tick_a_second() {
    pdc::cli::Console console;
    console.clock = [t = 0.0]() mutable { return t += 1; };
    return console;
}

// A clock on which the run takes exactly `seconds`: the first reading is
// the start, every later one is that much later.
pdc::cli::Console taking(double seconds) {
    pdc::cli::Console console;
    console.clock = [seconds, first = true]() mutable {
        const double now = first ? 1000 : 1000 + seconds;
        first = false;
        return now;
    };
    return console;
}

pdc::Checkpoint checkpoint_in(const std::string& name) {
    const Bytes bytes = read_bytes(name);
    auto c = pdc::decode_checkpoint(bytes);
    EXPECT_TRUE(c) << name;
    return c ? *c : pdc::Checkpoint{};
}

// The tour file of a run with its time, which differs from run to run, made 0.
Bytes tour_in(const std::string& name) {
    auto record = pdc::decode_tour_file(read_bytes(name));
    EXPECT_TRUE(record) << name;
    if (!record) return {};
    record->stats.temps = 0;
    return pdc::encode_tour_file(*record).value();
}

}  // namespace

TEST(CliCheckpoint, ARunStoppedForEveryCheckpointEndsAsTheRunMadeAtOnce) {
    // Runs of some 20 time ticks each, every tick a checkpoint and a new
    // piece: stopped by the limit, to 64 with both options, to 62 with the
    // dead-end test alone.
    const std::vector<std::string> runs[] = {
        {"--start", "h8", "--target", "64", "--detection", "off", "--ordering", "off",
         "--max-attempts", "150000"},
        {"--start", "c7", "--target", "64"},
        {"--start", "h8", "--target", "62", "--ordering", "off"},
    };
    for (const auto& run : runs) {
        TempDir dir;
        const Outcome whole = call(with(run, {"--json", "--save", dir / "whole.pcv", "--svg",
                                              dir / "whole.svg", "--gradient"}));
        const Outcome pieces =
            call(with(run, {"--json", "--save", dir / "pieces.pcv", "--svg", dir / "pieces.svg",
                            "--gradient", "--checkpoint", dir / "c", "--checkpoint-every", "1"}),
                 every_tick_a_second());
        ASSERT_EQ(pieces.status, whole.status) << run[1] << pieces.err;
        EXPECT_EQ(pieces.err, "");
        EXPECT_EQ(without_time(pieces.out), without_time(whole.out)) << run[1];
        EXPECT_EQ(tour_in(dir / "pieces.pcv"), tour_in(dir / "whole.pcv")) << run[1];
        EXPECT_EQ(read_bytes(dir / "pieces.svg"), read_bytes(dir / "whole.svg")) << run[1];
        // The last checkpoint is the end of the run, whatever ended it.
        const pdc::Checkpoint last = checkpoint_in(dir / "c");
        EXPECT_EQ(last.ended, whole.status == 0) << run[1];
        EXPECT_NE(whole.out.find("\"avance\":" + std::to_string(last.avance) + ","),
                  std::string::npos)
            << run[1];
        EXPECT_EQ(dir.listing(), (std::vector<std::string>{"c", "pieces.pcv", "pieces.svg",
                                                           "whole.pcv", "whole.svg"}));
    }
}

TEST(CliCheckpoint, AResumedRunEndsAsTheRunMadeAtOnceWhateverItsLimit) {
    TempDir dir;
    const std::string c = dir / "run.pcvs";
    const std::vector<std::string> run = {
        "--start", "h8", "--target", "64", "--detection", "off", "--ordering", "off", "--json"};
    auto made_at_once = [&](const char* limit) {
        return without_time(call(with(run, {"--max-attempts", limit})).out);
    };
    ASSERT_EQ(call(with(run, {"--max-attempts", "60000", "--checkpoint", c})).status, 3);
    struct Step {
        std::vector<std::string> args;
        const char* same_as;  // the limit of the run made at once
        int status;
    };
    const Step steps[] = {
        {{"--max-attempts", "150000", "--threads", "3"}, "150000", 3},
        // No limit given: the checkpoint's, which the run has reached.
        {{}, "150000", 3},
        // A lower limit than the attempts made stops the run where it is.
        {{"--max-attempts", "1000", "--threads", "1"}, "150000", 3},
        {{"--max-attempts", "5e5"}, "500000", 3},
    };
    for (const Step& s : steps) {
        std::vector<std::string> args = {"--resume", c, "--json"};
        args.insert(args.end(), s.args.begin(), s.args.end());
        const Outcome o = call(args);
        EXPECT_EQ(o.status, s.status) << o.err;
        EXPECT_EQ(without_time(o.out), made_at_once(s.same_as)) << s.same_as;
    }
    // A run that reached its target resumes to the same report.
    const std::string done = dir / "done.pcvs";
    const Outcome ended = call({"--start", "c2", "--target", "40", "--checkpoint", done});
    ASSERT_EQ(ended.status, 0);
    EXPECT_TRUE(checkpoint_in(done).ended);
    const Outcome again = call({"--resume", done});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, ended.out);
}

TEST(CliCheckpoint, TheSecondsCountEveryPieceAndTheTextShowsTheDays) {
    TempDir dir;
    const std::string c = dir / "c";
    const std::vector<std::string> run = {"--start",     "h8",  "--target",       "64",
                                          "--detection", "off", "--max-attempts", "50000"};
    // Two days, three hours, four minutes and five seconds, then 100 more.
    const Outcome first = call(with(run, {"--json", "--checkpoint", c}), taking(183845));
    EXPECT_NE(first.out.find("\"temps\":\"00:00:00\",\"seconds\":183845.000,"), std::string::npos)
        << first.out;
    EXPECT_EQ(checkpoint_in(c).seconds, 183845);
    const Outcome json = call({"--resume", c, "--json", "--max-attempts", "60000"}, taking(100));
    // temps keeps the window's form, the day fraction of all the pieces.
    EXPECT_NE(json.out.find("\"temps\":\"03:04:05\",\"seconds\":183945.000,"), std::string::npos)
        << json.out;
    EXPECT_EQ(checkpoint_in(c).seconds, 183945);
    const Outcome text = call({"--resume", c}, taking(0.5));
    EXPECT_NE(text.out.find("\ntemps       2 days 03:05:45\n"), std::string::npos) << text.out;
    // Under a day, the window's time as it is.
    const Outcome short_run = call({"--target", "10"}, taking(3725));
    EXPECT_NE(short_run.out.find("\ntemps       00:00:00\n"), std::string::npos) << short_run.out;

    tour_test::MessagesIn french("fr_FR.UTF-8");
    if (!french.ok()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
    EXPECT_NE(call({"--resume", c}, taking(86400)).out.find("\ntemps       3 jours 03:05:45\n"),
              std::string::npos);
}

namespace {
// The checkpoint's bytes with its checksum made right again, so that the
// reader looks at the fields.
Bytes resealed(Bytes b) {
    const std::size_t end = b.size() - 4;
    const auto crc = static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(end)));
    for (int k = 0; k < 4; ++k) b[end + static_cast<std::size_t>(k)] = (crc >> (8 * k)) & 0xFF;
    return b;
}
}  // namespace

TEST(CliCheckpoint, WhatIsNotACheckpointToGoOnFromIsRefusedWithItsCause) {
    TempDir dir;
    const std::string good = dir / "good";
    ASSERT_EQ(call({"--target", "64", "--detection", "off", "--ordering", "off", "--max-attempts",
                    "20000", "--checkpoint", good})
                  .status,
              3);
    const Bytes bytes = read_bytes(good);
    ASSERT_EQ(call({"--target", "5", "--save", dir / "tour"}).status, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* english;
        const char* french;
    };
    Bytes flipped = bytes;
    flipped[100] ^= 0x10;
    Bytes version = bytes;
    version[4] = 2;
    Bytes start = bytes;
    start[11] = 64;
    Bytes start_free = bytes;
    start_free[10 + 38] = 1;  // a1, where the run starts, marked free
    Bytes trailing = bytes;
    trailing.push_back(0);
    const Case cases[] = {
        {"empty", {}, "the file is empty", "le fichier est vide"},
        {"tour", read_bytes(dir / "tour"), "not a checkpoint", "ce n'est pas un point de reprise"},
        {"short", Bytes(bytes.begin(), bytes.begin() + 100),
         "the checkpoint is truncated: 100 bytes are there",
         "le point de reprise est tronqué : 100 octets sont là"},
        {"flipped", flipped, "the checkpoint is damaged: its checksum does not match",
         "le point de reprise est abîmé : sa somme de contrôle ne correspond pas"},
        {"version", resealed(version), "checkpoint version 2 is not supported (version 1 expected)",
         "la version 2 des points de reprise n'est pas prise en charge (version 1 attendue)"},
        {"trailing", trailing, "1 byte too many after the checksum",
         "1 octet de trop après la somme de contrôle"},
        {"start", resealed(start), "the start square is out of range (64)",
         "la case de départ est hors limites (64)"},
        {"start-free", resealed(start_free),
         "no run leaves the state it holds: the steps of the path do not go down by one to the "
         "start square",
         "aucune recherche ne laisse l'état qu'il contient : les étapes du parcours ne descendent "
         "pas une à une jusqu'à la case de départ"},
    };
    for (const bool in_french : {false, true}) {
        std::optional<tour_test::MessagesIn> french;
        if (in_french) {
            french.emplace("fr_FR.UTF-8");
            if (!french->ok()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
        }
        for (const Case& c : cases) {
            const std::string name = dir / c.name;
            write_bytes(name, c.bytes);
            const Outcome o = call({"--resume", name, "--json"});
            EXPECT_EQ(o.status, 1) << c.name;
            EXPECT_EQ(o.out, "");
            const std::string want = in_french ? "parcours-cli: impossible de lire le fichier « " +
                                                     name + " » : " + c.french + "\n"
                                               : "parcours-cli: cannot read the file '" + name +
                                                     "': " + c.english + "\n";
            EXPECT_EQ(o.err, want);
        }
    }
    EXPECT_EQ(
        call({"--resume", dir / "missing"}).err,
        "parcours-cli: cannot read the file '" + (dir / "missing") + "': no such file or folder\n");
}

namespace {
// A real run's checkpoint with its fields changed and its checksum put right.
Bytes changed(const std::string& name, void (*change)(pdc::Checkpoint&)) {
    pdc::Checkpoint c = checkpoint_in(name);
    change(c);
    return pdc::encode_checkpoint(c).value();
}

// Only the start left on the board, marked as out of moves.
void out_of_moves(pdc::Checkpoint& c, int head) {
    for (std::size_t n = 0; n < 64; ++n)
        if (static_cast<int>(n) != c.start) c.squares[n].free = true;
    c.ended = c.start_exhausted = true;
    c.head = head;
    c.first_slot = 0;
}
}  // namespace

TEST(CliCheckpoint, StatesThatNoRunLeavesAreRefusedWithTheirCause) {
    TempDir dir;
    const std::string stopped = dir / "stopped";
    const std::string ended = dir / "ended";
    ASSERT_EQ(call({"--start", "h8", "--target", "64", "--detection", "off", "--ordering", "off",
                    "--max-attempts", "20000", "--checkpoint", stopped})
                  .status,
              3);
    ASSERT_EQ(call({"--start", "c7", "--target", "64", "--checkpoint", ended}).status, 0);
    Bytes flags_36 = read_bytes(stopped);
    flags_36[10] = 36;
    Bytes no_flag = read_bytes(stopped);
    no_flag[10] &= ~4;  // the limit of 20000 kept, its flag cleared
    const std::string state = "no run leaves the state it holds: ";
    struct Case {
        const char* name;
        Bytes bytes;
        std::string english;
    };
    const Case cases[] = {
        {"exhausted-elsewhere", changed(stopped, [](auto& c) { out_of_moves(c, 17); }),
         state + "its start square is marked as out of moves, though a run reaches every target "
                 "from 0 to 64 from any square"},
        {"exhausted-start", changed(stopped, [](auto& c) { out_of_moves(c, c.start); }),
         state + "its start square is marked as out of moves, though a run reaches every target "
                 "from 0 to 64 from any square"},
        {"exhausted-counted", changed(ended, [](auto& c) { out_of_moves(c, c.start); }),
         state + "its start square is marked as out of moves, though a run reaches every target "
                 "from 0 to 64 from any square"},
        {"rank-order",
         changed(ended,
                 [](auto& c) {
                     c.start = 0;
                     c.head = 63;
                     for (std::size_t n = 0; n < 64; ++n) {
                         c.squares[n].index = static_cast<std::int16_t>(n + 1);
                         c.squares[n].origine = static_cast<std::int16_t>(int(n) - 1);
                     }
                 }),
         state + "the path goes to h8, which is not a knight's move from the square before"},
        {"target-10",
         changed(ended,
                 [](auto& c) {
                     c.target = 10;
                     c.objectif = "10";
                 }),
         state + "it is marked as ended, but its path does not reach the target"},
        {"target-60", changed(stopped, [](auto& c) { c.target = 60; }),
         "the target (60) is not the one its objective gives (64)"},
        {"near-2^64",
         changed(stopped,
                 [](auto& c) {
                     c.avance = ~std::uint64_t{0} - 10;
                     c.max_attempts.reset();
                 }),
         "the count of forward attempts is past the most a run makes (18446744073709551605, at "
         "most 9007199254740992)"},
        {"flags-36", resealed(flags_36), "its flags are out of range (36)"},
        {"limit-without-flag", resealed(no_flag),
         "it holds an attempt limit (20000), but its flags say the run has none"},
        {"seconds-nan",
         changed(stopped, [](auto& c) { c.seconds = std::numeric_limits<double>::quiet_NaN(); }),
         "the elapsed time is not a finite number of seconds, 0 or more (nan)"},
        {"seconds-negative", changed(stopped, [](auto& c) { c.seconds = -5; }),
         "the elapsed time is not a finite number of seconds, 0 or more (-5)"},
    };
    for (const Case& c : cases) {
        const std::string name = dir / c.name;
        write_bytes(name, c.bytes);
        // With a limit, so that a file taken by mistake is not searched for hours.
        const Outcome o = call({"--resume", name, "--json", "--max-attempts", "30000"});
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_EQ(o.out, "") << c.name;
        EXPECT_EQ(o.err, "parcours-cli: cannot read the file '" + name + "': " + c.english + "\n");
    }
    // A file far longer than a checkpoint: its bytes past the checksum are
    // counted to its end, not to where the reader stopped.
    const std::string long_file = dir / "long";
    write_bytes(long_file, read_bytes(stopped));
    const auto size = std::filesystem::file_size(long_file);
    std::filesystem::resize_file(long_file, std::uintmax_t{100} << 20);
    EXPECT_EQ(call({"--resume", long_file}).err,
              "parcours-cli: cannot read the file '" + long_file +
                  "': " + std::to_string((std::uintmax_t{100} << 20) - size) +
                  " bytes too many after the checksum\n");

    tour_test::MessagesIn french("fr_FR.UTF-8");
    if (!french.ok()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
    EXPECT_EQ(call({"--resume", dir / "flags-36"}).err,
              "parcours-cli: impossible de lire le fichier « " + (dir / "flags-36") +
                  " » : ses indicateurs sont hors limites (36)\n");
    EXPECT_EQ(call({"--resume", dir / "rank-order"}).err,
              "parcours-cli: impossible de lire le fichier « " + (dir / "rank-order") +
                  " » : aucune recherche ne laisse l'état qu'il contient : le parcours va en h8, "
                  "qui n'est pas à un saut de cavalier de la case d'avant\n");
}

TEST(CliCheckpoint, RootGoingOnWithAnotherUsersCheckpointLeavesItTheirs) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
    TempDir dir;
    const std::string c = dir / "c";
    ASSERT_EQ(call({"--start", "h8", "--target", "64", "--detection", "off", "--ordering", "off",
                    "--max-attempts", "20000", "--checkpoint", c})
                  .status,
              3);
    ASSERT_EQ(::chown(c.c_str(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(c.c_str(), 0604), 0);
    EXPECT_EQ(call({"--resume", c, "--max-attempts", "30000"}).status, 3);
    EXPECT_EQ(checkpoint_in(c).avance, 30000u) << "the file was replaced";
    struct stat st {};
    ASSERT_EQ(::stat(c.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST(CliCheckpoint, ACheckpointThatCannotBeWrittenIsToldAndTheFirstGivesTheRunUp) {
    TempDir dir;
    const std::string nowhere = dir / "missing/c";
    // Found at the first time tick: the run is given up, nothing reported.
    const Outcome long_run = call({"--start", "h8", "--target", "64", "--detection", "off",
                                   "--ordering", "off", "--json", "--checkpoint", nowhere});
    EXPECT_EQ(long_run.status, 1);
    EXPECT_EQ(long_run.out, "");
    EXPECT_EQ(long_run.err, "parcours-cli: cannot write to the file '" + nowhere +
                                "': no such file or folder; the run is given up, as it could not "
                                "be resumed\n");
    // A run that ends before it: reported, then the failure and status 1.
    const Outcome short_run = call({"--target", "10", "--json", "--checkpoint", nowhere});
    EXPECT_EQ(short_run.status, 1);
    EXPECT_TRUE(tour_test::JsonCheck::whole(short_run.out)) << short_run.out;
    EXPECT_EQ(short_run.err, "parcours-cli: cannot write to the file '" + nowhere +
                                 "': no such file or folder; the last checkpoint of the run could "
                                 "not be written\n");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
}

namespace {
// A clock on which every reading is a second after the one before, that
// puts a folder in the place of the checkpoint c once it holds `from`
// attempts or more, and takes it away `readings` readings later (never if 0).
pdc::cli::Console folder_in_the_way(const std::string& c, std::uint64_t from, int readings) {
    pdc::cli::Console console;
    console.clock = [c, from, readings, t = 0.0, left = -1]() mutable {
        std::error_code ec;
        if (left < 0 && std::filesystem::is_regular_file(c, ec)) {
            const auto read = pdc::decode_checkpoint(read_bytes(c));
            if (read && read->avance >= from) {
                std::filesystem::remove(c);
                std::filesystem::create_directory(c);
                left = readings;
            }
        } else if (left > 0 && --left == 0) {
            std::filesystem::remove(c);
        }
        return t += 1;
    };
    return console;
}
}  // namespace

TEST(CliCheckpoint, AWriteThatFailsIsToldOnceAndOnlyTheLastOneFailsTheRun) {
    const std::vector<std::string> run = {
        "--start", "h8",     "--target",       "64",    "--detection", "off", "--ordering",
        "off",     "--json", "--max-attempts", "150000"};
    const Outcome whole = call(run);
    ASSERT_EQ(whole.status, 3);
    TempDir dir;
    const std::string c = dir / "c";
    const std::string failure =
        "parcours-cli: cannot write to the file '" + c + "': it is a folder, not a file";
    // Some checkpoints fail, the later ones are written: the run ends as it
    // would have, its last checkpoint where it ended.
    const Outcome passing = call(with(run, {"--checkpoint", c, "--checkpoint-every", "1"}),
                                 folder_in_the_way(c, 50000, 3));
    EXPECT_EQ(passing.status, whole.status) << passing.err;
    EXPECT_EQ(without_time(passing.out), without_time(whole.out));
    EXPECT_EQ(passing.err, failure + "; the run goes on and tries again at the next checkpoint\n");
    EXPECT_EQ(checkpoint_in(c).avance, 150000u);
    // A failure that lasts: told once, then at the end.
    std::filesystem::remove(c);
    const Outcome lasting = call(with(run, {"--checkpoint", c, "--checkpoint-every", "1"}),
                                 folder_in_the_way(c, 50000, 0));
    EXPECT_EQ(lasting.status, 1);
    EXPECT_EQ(without_time(lasting.out), without_time(whole.out));
    EXPECT_EQ(lasting.err, failure + "; the run goes on and tries again at the next checkpoint\n" +
                               failure + "; the last checkpoint of the run could not be written\n");
    EXPECT_TRUE(std::filesystem::is_directory(c));
}

TEST(CliCheckpoint, OutputsThatWouldOverwriteEachOtherOrTheirInputAreRefused) {
    TempDir dir;
    ASSERT_EQ(call({"--target", "5", "--save", dir / "t.pcv"}).status, 0);
    const Bytes tour = read_bytes(dir / "t.pcv");
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_hard_link(dir / "t.pcv", dir / "hard.pcv");
    std::filesystem::create_symlink(dir / "t.pcv", dir / "link.pcv");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        // Files not there yet: the same real folder and name.
        {{"--save", dir / "new", "--svg", dir / "sub/../new"},
         "--save and --svg would both write the file '" + (dir / "sub/../new") + "'"},
        {{"--svg", dir / "new", "--checkpoint", dir / "./new"},
         "--svg and --checkpoint would both write the file '" + (dir / "./new") + "'"},
        // Files there: the same device and inode, through links.
        {{"--open", dir / "t.pcv", "--svg", dir / "hard.pcv"},
         "--svg would overwrite the file '" + (dir / "hard.pcv") + "', which --open reads"},
        {{"--save", dir / "link.pcv", "--checkpoint", dir / "t.pcv"},
         "--save and --checkpoint would both write the file '" + (dir / "t.pcv") + "'"},
        {{"--resume", dir / "t.pcv", "--save", dir / "t.pcv"},
         "--save would overwrite the file '" + (dir / "t.pcv") + "', which --resume reads"},
    };
    for (const Case& c : cases) {
        const Outcome o = call(c.args);
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_EQ(o.err, "parcours-cli: " + c.message + "; see 'parcours-cli --help'\n");
    }
    EXPECT_EQ(read_bytes(dir / "t.pcv"), tour) << "nothing was written";
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"hard.pcv", "link.pcv", "sub", "t.pcv"}));
    // Two files side by side are two files.
    EXPECT_EQ(call({"--target", "5", "--save", dir / "a", "--svg", dir / "sub/a"}).status, 0);

    tour_test::MessagesIn french("fr_FR.UTF-8");
    if (!french.ok()) GTEST_SKIP() << "the fr_FR.UTF-8 locale is not installed";
    EXPECT_EQ(call({"--open", dir / "t.pcv", "--svg", dir / "t.pcv"}).err,
              "parcours-cli: --svg écraserait le fichier « " + (dir / "t.pcv") +
                  " », que --open lit ; voir « parcours-cli --help »\n");
    EXPECT_EQ(call({"--save", dir / "n", "--svg", dir / "n"}).err,
              "parcours-cli: --save et --svg écriraient tous deux le fichier « " + (dir / "n") +
                  " » ; voir « parcours-cli --help »\n");
}

namespace {
const std::vector<std::string> kSeconds = {"--start",        "h8",    "--target",   "64",
                                           "--detection",    "off",   "--ordering", "off",
                                           "--max-attempts", "1.5e9", "--json"};

// Waits until the checkpoint holds a piece of at least `seconds`.
bool wait_for_checkpoint(const std::string& name, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        if (std::filesystem::exists(name, ec)) {
            const auto c = pdc::decode_checkpoint(read_bytes(name));
            if (c && c->seconds >= seconds) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string resumed(const std::string& name, const char* threads) {
    Child child({"--resume", name, "--json", "--threads", threads}, false);
    EXPECT_EQ(child.finish(std::chrono::seconds(120)), 3) << child.err();
    return child.out();
}
}  // namespace

TEST(CliCheckpointProcess, KilledOrStoppedThenResumedOnOtherThreadsGivesTheSameJson) {
    // A run of a few seconds, cut by its limit; the report of it made at once.
    Child whole(with(kSeconds, {"--threads", "4"}), false);
    ASSERT_EQ(whole.finish(std::chrono::seconds(120)), 3) << whole.err();
    const std::string want = without_time(whole.out());
    {
        // Killed: it goes on from its last checkpoint, written a second in.
        TempDir killed;
        const std::string c = killed / "c";
        Child child(
            with(kSeconds, {"--threads", "3", "--checkpoint", c, "--checkpoint-every", "1"}),
            false);
        ASSERT_TRUE(wait_for_checkpoint(c, 1.0));
        child.signal(SIGKILL);
        child.finish(std::chrono::seconds(10));
        EXPECT_FALSE(checkpoint_in(c).ended);
        EXPECT_EQ(without_time(resumed(c, "2")), want);
    }
    TempDir dir;
    {
        // Stopped: it reports what it reached and checkpoints it.
        const std::string c = dir / "stopped";
        Child child(with(kSeconds, {"--threads", "2", "--checkpoint", c}), false);
        ASSERT_TRUE(wait_for_checkpoint(c, 0.0));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        child.signal(SIGTERM);
        EXPECT_EQ(child.finish(std::chrono::seconds(60)), 143);
        EXPECT_NE(child.out().find("\"stopped\":true,"), std::string::npos) << child.out();
        EXPECT_EQ(checkpoint_in(c).avance,
                  std::stoull(child.out().substr(child.out().find("\"avance\":") + 9)));
        EXPECT_EQ(without_time(resumed(c, "5")), want);
    }
    // Nothing but the checkpoint is left in the folder.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"stopped"});
}
