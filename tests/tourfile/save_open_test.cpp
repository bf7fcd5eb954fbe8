// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <limits>
#include <thread>

#include "form/convert.h"
#include "test_support.h"
#include "tour_fixture.h"
#include "tourfile/file_io.h"
#include "tourfile/tour_file.h"
#include "ui/file_messages.h"
#include "ui/tour_actions.h"

using namespace pdc;
using namespace tour_test;

namespace {
// Reads the whole file and decodes it. A refusal is recorded as a non-fatal failure with its
// reason, and a default TourRecord comes back, so the caller's later comparisons still run instead
// of reading an absent value.
TourRecord decoded(const std::string& name) {
    const auto r = decode_tour_file(read_bytes(name));
    EXPECT_TRUE(r) << r.error();
    return r ? *r : TourRecord{};
}

// A live run from C2 to 55 whose clock moves, so that the time is not 0.
std::unique_ptr<HeadlessForm> finished_run() {
    // Square 10 is C2 because squares count along the rows from 0: 10 = 1 * 8 + 2, so row index 1
    // and column index 2.
    auto form = test_support::loaded_form({.start = 10, .target = "55"});
    // The lambda keeps its own t, so each reading is 1e-6 later than the one before and no two
    // readings are equal.
    form->clock = [t = 0.25]() mutable { return t += 1e-6; };
    form->logic().command1_click();
    return form;
}

// The mask drops the file-type bits and keeps permissions plus set-id and sticky bits: 0100640
// becomes 0640. stat follows a symbolic link, so the mode is that of the file behind it. If stat
// fails, the failure is recorded and the zeroed struct gives 0.
unsigned mode_of(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
}
}  // namespace

// One form saves a finished run and a second one opens the file. What the second form shows is
// compared with the live state of the first, so writer, reader and replay have to agree.
TEST(SaveOpen, TourSavedInOneFormReplaysInAnother) {
    TempDir dir;
    const std::string file = dir / "tour.pcv";
    auto a = finished_run();
    // A reference into a's state, not a copy, so a has to outlive every comparison below.
    const Module1& run = a->logic().state();
    // Without a time above 0, the comparison of the time box further down could pass on a value
    // nobody saved.
    ASSERT_GT(run.run_stats.temps, 0.0);
    a->next_file_name = file;
    f_save_as_click(a->logic());
    ASSERT_TRUE(a->file_errors.empty()) << a->file_errors[0];
    const Bytes first = read_bytes(file);
    f_save_as_click(a->logic());
    EXPECT_EQ(read_bytes(file), first) << "two saves in a row write the same file";

    // Start and target differ from those of the saved run on purpose: 55 and C2 can then appear in
    // this form only if they came from the file.
    auto b = test_support::loaded_form({.start = 63, .target = "12"});
    b->next_file_name = file;
    f_open_click(b->logic());
    ASSERT_TRUE(b->file_errors.empty()) << b->file_errors[0];
    int drawn = 0;
    for (int n = 0; n < 64; ++n) {
        // A square with free == kFalse is on the path and its index is the step number to show.
        // The other squares have to stay blank.
        const CcaseNB& sq = run.cases[static_cast<std::size_t>(n)];
        const bool on_path = sq.free == kFalse;
        drawn += on_path;
        EXPECT_EQ(b->square(n).caption, on_path ? std::to_string(sq.index) : "") << n;
    }
    // The run stopped at its target of 55 steps. The count also keeps the loop above from passing
    // on a board where no square is on the path.
    EXPECT_EQ(drawn, 55);
    EXPECT_EQ(b->text(TextBox::Forward), to_text_double(run.run_stats.av));
    EXPECT_EQ(b->text(TextBox::Back), to_text_double(run.run_stats.rec));
    EXPECT_EQ(b->text(TextBox::Time), time_text(run.run_stats.temps));
    EXPECT_EQ(b->text(TextBox::Target), "55");
    // The number of pauses is 64 although only 55 squares are drawn: it does not follow the length
    // of the path.
    EXPECT_EQ(b->pauses().size(), 64u);
    EXPECT_EQ(b->listIndex(ListBox::StartColumn), 2);  // start square C2
    EXPECT_EQ(b->listIndex(ListBox::StartRow), 1);

    // The opening left the live board and statistics alone: a save now
    // writes the board the Reset left and the still empty run_stats.
    const Module1& live = b->logic().state();
    EXPECT_EQ(live.avance, 0.0);
    EXPECT_EQ(live.run_stats.objectif, "");
    b->next_file_name = dir / "after-open.pcv";
    f_save_as_click(b->logic());
    const TourRecord again = decoded(dir / "after-open.pcv");
    // Had the opening copied the file into the live board, this save would hold the 55 steps that
    // were just replayed.
    EXPECT_EQ(again.squares, (std::array<std::int16_t, 64>{}));
    EXPECT_EQ(again.stats.av, 0.0);
    EXPECT_EQ(again.stats.objectif, "");
}

// Three situations share one scratch folder: a save before any run, a save after a run and Reset,
// and the opening of the first of these files in another form.
TEST(SaveOpen, SaveAfterStartUpOrResetWritesSixtyFourZeros) {
    TempDir dir;
    auto fresh = test_support::loaded_form({});
    fresh->next_file_name = dir / "start.pcv";
    f_save_as_click(fresh->logic());
    const TourRecord start = decoded(dir / "start.pcv");
    EXPECT_EQ(start.squares, (std::array<std::int16_t, 64>{}));
    EXPECT_EQ(start.stats.temps, 0.0);
    EXPECT_EQ(start.stats.av, 0.0);
    EXPECT_EQ(start.stats.rec, 0.0);
    EXPECT_EQ(start.stats.objectif, "");

    // After a run and Reset: no square on the path, but the last run's figures.
    auto ran = finished_run();
    // Reset clears the board but not run_stats, so the saved record mixes zero squares with the
    // figures and the objective "55" of the run before it.
    ran->logic().reset_click();
    ran->next_file_name = dir / "reset.pcv";
    f_save_as_click(ran->logic());
    const TourRecord reset = decoded(dir / "reset.pcv");
    EXPECT_EQ(reset.squares, (std::array<std::int16_t, 64>{}));
    EXPECT_EQ(reset.stats.av, ran->logic().state().run_stats.av);
    EXPECT_EQ(reset.stats.objectif, "55");

    // The start-up file, with its empty objective, opens: nothing drawn, the
    // zero figures shown and the 64 pauses made.
    auto viewer = finished_run();
    // The viewer has a finished run behind it, so the zeros and blank squares expected below have
    // to be put there by the opening. A fresh form would not tell the two apart.
    viewer->next_file_name = dir / "start.pcv";
    f_open_click(viewer->logic());
    EXPECT_TRUE(viewer->file_errors.empty());
    for (int n = 0; n < 64; ++n) EXPECT_EQ(viewer->square(n).caption, "") << n;
    EXPECT_EQ(viewer->text(TextBox::Target), "0");
    EXPECT_EQ(viewer->text(TextBox::Forward), "0");
    EXPECT_EQ(viewer->text(TextBox::Time), "00:00:00");
    EXPECT_EQ(viewer->pauses().size(), 64u);
}

// Both dialogs are cancelled on a form with a finished run. Saving has to stop at its dialog,
// while opening has by then already reset the board.
TEST(SaveOpen, CancelledDialogsDoNothingButTheReset) {
    TempDir dir;
    auto form = finished_run();
    std::vector<std::string> journal;
    form->journal = &journal;
    form->next_file_name = "";
    f_save_as_click(form->logic());
    // The whole journal is compared: a cancelled save leaves one entry and nothing before or after
    // it.
    EXPECT_EQ(journal, std::vector<std::string>{"save dialog"});
    f_open_click(form->logic());
    // Only the last entry is checked, since the Reset may note steps of its own first. With the
    // dialog last, nothing journalled follows the cancel.
    EXPECT_EQ(journal.back(), "open dialog");
    EXPECT_TRUE(form->file_errors.empty());
    EXPECT_TRUE(form->pauses().empty());
    for (int n = 0; n < 64; ++n) EXPECT_EQ(form->square(n).caption, "") << n;
    EXPECT_TRUE(dir.listing().empty());
}

namespace {
// A save of a finished run to name; the one message it gives (or "").
std::string save_to(const std::string& name) {
    auto form = finished_run();
    form->next_file_name = name;
    f_save_as_click(form->logic());
    // Only the first message is returned, so a second one has to be caught here or it would go
    // unseen.
    EXPECT_LE(form->file_errors.size(), 1u);
    return form->file_errors.empty() ? "" : form->file_errors[0];
}

// Builds the whole message box text and adds the final full stop itself, so the reasons passed in
// carry none. A note about the kept file is part of the reason, after " ; ".
std::string failure(const std::string& name, const std::string& reason) {
    return "Impossible d'enregistrer le fichier « " + name + " » : " + reason + ".";
}
}  // namespace

// These fail for root too: the file system, not a permission bit, says no.
TEST(SaveFailure, PathsThatCannotHoldTheFileAreReportedAndLeaveNothingBehind) {
    TempDir dir;
    // A folder already holds the name to save under. The file put inside it shows afterwards that
    // the folder was not emptied or replaced.
    ASSERT_TRUE(fs::create_directory(dir / "taken.pcv"));
    write_bytes(dir / "taken.pcv/inside", {42});
    write_bytes(dir / "plain", {7});
    struct Case {
        std::string name;
        const char* reason;
    };
    // Each path fails for a different cause: the name is a folder, a parent is a plain file, a
    // parent does not exist, the name is a device.
    const Case cases[] = {
        {dir / "taken.pcv", "c'est un dossier, pas un fichier"},
        {dir / "plain/tour.pcv", "un élément du chemin n'est pas un dossier"},
        {dir / "missing/tour.pcv", "le fichier ou son dossier n'existe pas"},
        {"/dev/null", "ce n'est pas un fichier ordinaire"},
    };
    for (const Case& c : cases) EXPECT_EQ(save_to(c.name), failure(c.name, c.reason));
    // Beyond the untouched entries, this shows that no temporary file stayed and that the folder
    // "missing" was not created on the way.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"plain", "taken.pcv"}));
    EXPECT_EQ(read_bytes(dir / "taken.pcv/inside"), Bytes{42});
    EXPECT_EQ(read_bytes(dir / "plain"), Bytes{7});
    // Run as root, a save that simply renamed its new file onto the name would have turned the
    // device into a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(SaveFailure, WriteThatRunsOutOfRoomKeepsTheOldFile) {
    TempDir dir;
    const std::string name = dir / "tour.pcv";
    const Bytes old{'o', 'l', 'd'};
    write_bytes(name, old);
    // A file size limit stops the write half-way, for root as well.
    std::string message;
    {
        // The limit holds for the whole process, hence the inner block: it is lifted before the
        // checks. 100 bytes is below the 792 that this run's file takes, so the write starts and
        // then fails with EFBIG.
        const FileSizeLimit limit(100);
        message = save_to(name);
    }

    EXPECT_EQ(message, failure(name,
                               "la taille de fichier permise est dépassée ; le fichier "
                               "existant n'a pas été modifié"));
    // The old three bytes survive only if the new content goes to another file first and takes the
    // name after it is complete.
    EXPECT_EQ(read_bytes(name), old);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"tour.pcv"});
}

namespace {
// A disk that fills up after the first 100 bytes of a write.
ssize_t full_after_100(int fd, const void* bytes, std::size_t count) {
    // The count offered decides, not a running total. A caller that offers 792 bytes and then each
    // remainder gets seven short writes of 100, and ENOSPC when it offers the last 92. This
    // exercises both the continuation after a short write and the failure part-way.
    if (count > 100) return ::write(fd, bytes, 100);
    errno = ENOSPC;
    return -1;
}
}  // namespace

// Calls save_tour_file directly to put the failing write in, first with no file under the name and
// then over an old one. The two errors may differ only in existing_kept, which adds the last
// clause of the message.
TEST(SaveFailure, AFullDiskLeavesTheOldFileOrNoneAndIsToldAsSuch) {
    TempDir dir;
    const std::string name = dir / "tour.pcv";
    auto form = finished_run();
    const auto fresh = save_tour_file(form->logic().state(), name, &full_after_100);
    ASSERT_FALSE(fresh);
    FileError expected = system_error(FileAction::Write, name, ENOSPC);
    EXPECT_EQ(fresh.error(), expected);
    EXPECT_EQ(file_error_box_text(fresh.error()), failure(name, "plus de place sur le disque"));
    // The bytes written before the failure were in a file that has to be removed again, so the
    // folder is empty and not left with a fragment.
    EXPECT_TRUE(dir.listing().empty());

    const Bytes old{'o', 'l', 'd'};
    write_bytes(name, old);
    const auto over = save_tour_file(form->logic().state(), name, &full_after_100);
    ASSERT_FALSE(over);
    // Everything else in the expected error stays as it was for the first save.
    expected.existing_kept = true;
    EXPECT_EQ(over.error(), expected);
    EXPECT_EQ(
        file_error_box_text(over.error()),
        failure(name, "plus de place sur le disque ; le fichier existant n'a pas été modifié"));
    EXPECT_EQ(read_bytes(name), old);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"tour.pcv"});
}

TEST(SaveFailure, PermissionsThatForbidTheSave) {
    // Root passes permission checks, so both saves would succeed and the expected refusals would
    // never come.
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir / "locked"));
    // This file is writable itself. It is its folder, set to 0555, that refuses the new file a
    // save has to create beside it.
    const std::string in_locked = dir / "locked/tour.pcv";
    write_bytes(in_locked, {'o', 'l', 'd'});
    ::chmod((dir / "locked").c_str(), 0555);
    // Here the folder is writable and the file is not. A rename needs only the folder's permission
    // and would replace the file, so the refusal has to come from looking at the file's own bits.
    const std::string read_only = dir / "read-only.pcv";
    write_bytes(read_only, {'r', 'o'});
    ::chmod(read_only.c_str(), 0444);

    const std::string denied =
        "accès refusé (droits insuffisants) ; le fichier existant n'a pas "
        "été modifié";
    EXPECT_EQ(save_to(in_locked), failure(in_locked, denied));
    EXPECT_EQ(save_to(read_only), failure(read_only, denied));
    EXPECT_EQ(read_bytes(in_locked), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(read_bytes(read_only), (Bytes{'r', 'o'}));
    ::chmod((dir / "locked").c_str(), 0755);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"locked", "read-only.pcv"}));
    EXPECT_EQ(fs::directory_iterator(dir / "locked")->path().filename(), "tour.pcv");
}

// The writer applies the reader's rules before it touches the disk: a record the reader would
// refuse gives a message and no file.
TEST(SaveFailure, RecordsTheReaderWouldRefuseAreNotWritten) {
    TempDir dir;
    struct Case {
        const char* what;
        supervision stats;
        const char* reason;
    };
    // Kept in a named string because the table stores only a pointer to its text, which has to
    // live as long as the loop. The objective alone is as long as the largest image, and the other
    // entries need 778 bytes more.
    const std::string too_long =
        "l'objectif est trop long pour un fichier de parcours (4194304 "
        "octets, " +
        std::to_string(kMaxObjectiveBytes) + " au plus)";
    const Case cases[] = {
        {"objective not UTF-8",
         {0, 1, 1, "55\xFF"},
         "l'objectif (« sp_obj ») n'est pas un texte UTF-8 valide"},
        {"counter not finite",
         {0, std::numeric_limits<double>::infinity(), 1, "55"},
         "le nombre d'avances (« sp_av ») n'est pas un nombre fini positif ou nul"},
        {"objective too long", {0, 1, 1, std::string(kMaxTourImageBytes, '5')}, too_long.c_str()},
    };
    const std::string name = dir / "tour.pcv";
    for (const Case& c : cases) {
        auto form = test_support::loaded_form({});
        // Puts the bad figures straight into the live state, so no run is needed to reach them.
        form->logic().mutable_state().run_stats = c.stats;
        form->next_file_name = name;
        f_save_as_click(form->logic());
        EXPECT_EQ(form->file_errors, std::vector<std::string>{failure(name, c.reason)}) << c.what;
    }
    EXPECT_TRUE(dir.listing().empty());
}

TEST(SaveReplace, ExistingFileKeepsItsPermissionsAndLosesItsOldTail) {
    TempDir dir;
    const std::string name = dir / "tour.pcv";
    // 5000 bytes is more than the 792 of the new file, so writing over the old content without
    // cutting it would leave a tail.
    write_bytes(name, Bytes(5000, 0xAB));
    // 0640 is set explicitly so that the check does not depend on the umask the tests run under.
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    EXPECT_EQ(save_to(name), "");
    EXPECT_EQ(mode_of(name), 0640u);
    EXPECT_EQ(read_bytes(name).size(), 792u);
    // The result is dropped on purpose: decoded records a failure if the file cannot be read back.
    decoded(name);

    // A new file gets the permissions of any new file.
    const mode_t mask = ::umask(027);
    EXPECT_EQ(save_to(dir / "new.pcv"), "");
    ::umask(mask);
    EXPECT_EQ(mode_of(dir / "new.pcv"), 0640u);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"new.pcv", "tour.pcv"}));
}

// The save has to land in the file the link points to. Renaming onto the link's own name would
// replace the link with a regular file and leave the real one old.
TEST(SaveReplace, SymbolicLinkIsFollowedAndKept) {
    TempDir dir;
    ASSERT_TRUE(fs::create_directory(dir / "real"));
    write_bytes(dir / "real/tour.pcv", {'o', 'l', 'd'});
    fs::create_symlink(dir / "real/tour.pcv", dir / "link.pcv");
    EXPECT_EQ(save_to(dir / "link.pcv"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "link.pcv"));
    // The three bytes "old" do not decode, so this passes only if the new tour reached the target.
    decoded(dir / "real/tour.pcv");
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"link.pcv", "real"}));
    EXPECT_EQ(fs::directory_iterator(dir / "real")->path().filename(), "tour.pcv");
}

TEST(SaveReplace, NameTooLongForASuffixStillSaves) {
    TempDir dir;
    // 250 characters and ".pcv" make 254, one short of the 255 that common file systems allow. A
    // temporary name made by adding a suffix would not fit, so the save needs a shorter one.
    const std::string base(250, 'n');
    EXPECT_EQ(save_to(dir / (base + ".pcv")), "");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{base + ".pcv"});
}

TEST(SaveReplace, FormsSavingOnSeveralThreadsAtOnceEachWriteTheirFile) {
    // Every form's save names its temporary file from one counter of the
    // process: saves on several threads at once must neither clash nor race
    // (the thread sanitizer build sees a race).
    TempDir dir;
    // The unnamed form lives until the end of this full expression, long enough for its squares to
    // be read into the record.
    const TourRecord tour = tour_record_of(finished_run()->logic().state().cases, supervision{});
    const auto bytes = encode_tour_file(tour);
    ASSERT_TRUE(bytes);
    std::vector<std::thread> savers;
    std::array<std::string, 4> errors;
    // t is captured by value because the loop changes it, the rest by reference because it
    // outlives the threads. Each thread writes only its own element of errors and the main thread
    // reads them after the joins, so no lock is needed.
    for (std::size_t t = 0; t < errors.size(); ++t)
        savers.emplace_back([&, t] {
            // Four threads make 20 saves each, 80 in all. A thread stops at its first error, which
            // keeps that message.
            for (int k = 0; k < 20 && errors[t].empty(); ++k)
                if (const auto saved =
                        replace_file(dir / ("tour" + std::to_string(t) + ".pcv"), *bytes);
                    !saved)
                    errors[t] = file_error_box_text(saved.error());
        });
    for (std::thread& s : savers) s.join();
    for (const std::string& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(dir.listing(),
              (std::vector<std::string>{"tour0.pcv", "tour1.pcv", "tour2.pcv", "tour3.pcv"}));
    EXPECT_EQ(read_bytes(dir / "tour3.pcv"), *bytes);
}

namespace {
// The system calls of the saves under way, as "write", "fsync file",
// "fsync folder" and "rename", consecutive writes as one; fsync fails with
// EIO while fsync_fails is set.
std::vector<std::string> calls_made;
// The hooks below capture nothing and reach the test through these globals. A test has to clear
// calls_made before each save and set fsync_fails back afterwards.
bool fsync_fails = false;

// How many writes a save takes depends on how much each call accepts, so a run of them counts
// once: write, write, fsync is noted as "write", "fsync file". Other calls are noted every time.
void note(const std::string& call) {
    if (call != "write" || calls_made.empty() || calls_made.back() != "write")
        calls_made.push_back(call);
}

const SaveCalls kNoted{
    .write =
        [](int fd, const void* bytes, std::size_t count) {
            note("write");
            return ::write(fd, bytes, count);
        },
    .fsync =
        [](int fd) {
            struct stat st {};
            // A descriptor does not say what was opened, so fstat tells folder from file. The note
            // comes before the simulated failure, so a failed flush still appears in the list.
            note(::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file");
            if (!fsync_fails) return ::fsync(fd);
            errno = EIO;
            return -1;
        },
    .rename =
        [](const char* from, const char* to) {
            note("rename");
            return ::rename(from, to);
        },
};

// A process id that no process has: one past the highest the system gives.
long no_process() {
    // Used when the /proc file cannot be opened or holds no number. If it reads 32768, the result
    // is 32769.
    long most = 4194304;
    if (std::FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
        if (std::fscanf(f, "%ld", &most) != 1) most = 4194304;
        std::fclose(f);
    }
    return most + 1;
}

// Makes a file look untouched for an hour.
void age(const std::string& name) {
    // The first entry is the access time, the second the modification time. The ASSERT below
    // leaves only this helper, not the test that called it.
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}
}  // namespace

TEST(SaveReplace, TheNewFileIsOnTheDiskBeforeItTakesTheNameAndTheRenameAfter) {
    // A power cut between the rename and the flush of the file's content
    // would leave the name on an empty file, the old content gone.
    TempDir dir;
    const std::string name = dir / "tour.pcv";
    write_bytes(name, {'o', 'l', 'd'});
    const Bytes bytes(5000, 0x5A);
    calls_made.clear();
    ASSERT_TRUE(replace_file(name, bytes, kNoted));
    // The flush of the folder comes last because it is the rename, an entry in that folder, that
    // it makes durable.
    EXPECT_EQ(calls_made,
              (std::vector<std::string>{"write", "fsync file", "rename", "fsync folder"}));
    EXPECT_EQ(read_bytes(name), bytes);

    // A flush that fails is a save that failed: the old file is kept.
    fsync_fails = true;
    calls_made.clear();
    const auto failed = replace_file(name, Bytes(10, 1), kNoted);
    // Set back before the first ASSERT, which could leave the test and let every later flush
    // through kNoted fail.
    fsync_fails = false;
    ASSERT_FALSE(failed);
    FileError expected = system_error(FileAction::Write, name, EIO);
    expected.existing_kept = true;
    EXPECT_EQ(failed.error(), expected);
    // No "rename" in the list: the save gave up before the new file could take the name.
    EXPECT_EQ(calls_made, (std::vector<std::string>{"write", "fsync file"}));
    EXPECT_EQ(read_bytes(name), bytes);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"tour.pcv"});
}

TEST(SaveReplace, TemporaryFilesOfKilledSavesOfTheSameNameAreRemoved) {
    TempDir dir;
    const std::string dead = std::to_string(no_process());
    const std::string ours = std::to_string(::getpid());
    struct Left {
        std::string name;
        bool aged;
        bool removed;
    };
    // A leftover goes only if everything fits: it starts with this file's name or its short form,
    // has a process number, a hexadecimal part and a counter after ".tmp.", is old, and its
    // process is gone. Each kept row breaks one of these conditions. Two of the eight are removed.
    const Left left[] = {
        {"c.tmp." + dead + ".1a2b3c.1", true, true},
        {".pcv.tmp." + dead + ".ff.7", true, true},     // the short name of a long one
        {"c.tmp." + dead + ".1a2b3c.2", false, false},  // maybe a save of another machine
        {"c.tmp." + ours + ".1a2b3c.3", true, false},   // a live process's
        {"c.tmp.1.1a2b3c.4", true, false},              // one this process may not signal
        {"d.tmp." + dead + ".1a2b3c.1", true, false},   // another file's
        {"c.tmp." + dead + ".xyz.1", true, false},      // not a name saves make
        {"c.tmp." + dead + ".1a2b3c.1.bak", true, false},
    };
    std::vector<std::string> kept = {"c"};
    for (const Left& l : left) {
        write_bytes(dir / l.name, {'x'});
        // The ageing has to follow the write, which sets the modification time to now.
        if (l.aged) age(dir / l.name);
        if (!l.removed) kept.push_back(l.name);
    }
    // listing() returns sorted names, so the expected ones are put in the same order.
    std::sort(kept.begin(), kept.end());
    ASSERT_TRUE(replace_file(dir / "c", Bytes{1, 2, 3}));
    EXPECT_EQ(dir.listing(), kept);
}

TEST(OpenRead, FilesThatReportNoSizeAreReadToTheirEndUpToTheLimit) {
    // The files of /proc report a size of 0 and still hold text.
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    // Checks the premise: if the system reported a size here, the test would no longer cover
    // reading without one.
    ASSERT_EQ(st.st_size, 0);
    const auto whole = read_file_start("/proc/self/status", kMaxTourReadBytes);
    ASSERT_TRUE(whole) << whole.error();
    const std::string text(whole->begin(), whole->end());
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
    const auto start = read_file_start("/proc/self/status", 5);
    ASSERT_TRUE(start);
    EXPECT_EQ(std::string(start->begin(), start->end()), "Name:");
    // A file longer than the limit that reports its size: the limit holds too.
    TempDir dir;
    // 70000 bytes lies between the two limits used: the first call is cut at 65537, the second
    // returns the whole file.
    write_bytes(dir / "long", Bytes(70000, 'x'));
    EXPECT_EQ(read_file_start(dir / "long", 65537)->size(), 65537u);
    EXPECT_EQ(read_file_start(dir / "long", kMaxTourReadBytes)->size(), 70000u);
}
