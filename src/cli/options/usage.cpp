// SPDX-License-Identifier: MIT
#include "cli/options/usage.h"

#include <cstdint>
#include <optional>
#include <string>

#include "cli/messages/messages.h"
#include "cli/options/option_table.h"
#include "search/thread_count.h"
#include "tourfile/tour_file.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

namespace {
// What makes a survey, and its outputs.
std::string survey_usage() {
    // The order of the runs in words: --start a1,c2 --target 40,55 --detection both makes 2 x 2 x
    // 2 = 8 runs, the first from a1 with target 40 and detection off, the second the same with
    // detection on. This text goes out without format(), so it holds no numbered placeholders.
    std::string text =
        tr("A survey makes several runs in one call, one after the other, each the run\n"
           "that the call for it alone makes: --start all (or a list such as a1,c2,h8,\n"
           "square numbers too), --target a list such as 40,55,64, --detection both and\n"
           "--ordering both (off, then on). The runs go by start square, then target,\n"
           "then detection, then ordering; --max-attempts limits each, and the exit\n"
           "status is 3 when it stopped one or more. A survey prints a table of one line\n"
           "per run, or with --json one JSON object per line (JSON Lines, with\n"
           "max_attempts when a limit is set), each as its run ends; a Ctrl-C stops the\n"
           "run under way and ends the survey after its line. --save and --svg are for\n"
           "a single run.\n");
    // Each message ends with its own newline, so one more makes an empty line between the
    // paragraphs.
    text += '\n';
    // In every option list of the help the descriptions start after 22 characters, and the lines
    // that follow are indented by as many spaces. The CSV columns are plain words here, so a
    // change to the columns written calls for a change to this text.
    text +=
        tr("  --csv               print CSV instead of text, for one run too: a header,\n"
           "                      then a row per run (start, target, objectif, detection,\n"
           "                      ordering, max_attempts, avance, recule, indice_max,\n"
           "                      stopped, seconds, closed)\n"
           "  --heatmap FILE      draw an SVG heat map: a board for each target and option\n"
           "                      set, each square coloured by the forward attempts of the\n"
           "                      run from it on one logarithmic scale, hatched when the\n"
           "                      run was stopped; with - it goes to standard output and\n"
           "                      the table to standard error\n");
    return text;
}

// What parcours-mpi adds to the options of parcours-cli.
std::string mpi_usage() {
    // Reached through closing_usage() for Program::Mpi only, so the help of parcours-cli does not
    // list --rank-timeout, which its option lookup does not find either.
    std::string text =
        tr("Started by mpirun, parcours-mpi shares a long run over the ranks of the MPI\n"
           "job, each with all its processors unless --threads is given; it reports as\n"
           "parcours-cli does, and their checkpoints are the same. It takes one more\n"
           "option:\n");
    text += '\n';
    // The limits come from the constants of cli_options.h and print as 86400 and 30, without digit
    // separators. The numbered placeholders let a translation put them in another order.
    text += format(tr("  --rank-timeout SECONDS\n"
                      "                      a rank not heard from for SECONDS (a whole number\n"
                      "                      from 1 to %1$s, default %2$s) is counted lost:\n"
                      "                      the job ends, its checkpoint written when\n"
                      "                      --checkpoint or --resume keeps one\n"),
                   {std::to_string(kMaxRankTimeout), std::to_string(kDefaultRankTimeout)});
    text += '\n';
    // Status 4 is given here and not in the common list of closing_usage(), as it belongs to the
    // ranks of a job.
    text += tr("Exit status 4: a rank stopped answering and the job ended without it.\n");
    return text;
}

// The synopsis, what the command does, and the settings of a search.
std::string search_usage(Program program) {
    // The lines of the synopsis line up under a name of 12 characters, as
    // both programs' names are.
    std::string text =
        format(tr("Usage: %1$s [--start SQUARE] [--target TEXT] [--detection on|off]\n"
                  "                    [--ordering on|off] [--max-attempts N] [--threads N]\n"
                  "                    [--save FILE] [--svg FILE [--gradient]] [--json] [--quiet]\n"
                  "                    [--checkpoint FILE [--checkpoint-every SECONDS]]\n"
                  "       %1$s --resume FILE [--max-attempts N] [--threads N]\n"
                  "                    [--checkpoint-every SECONDS] [--save FILE]\n"
                  "                    [--svg FILE [--gradient]] [--json] [--quiet]\n"
                  "       %1$s [--start all|SQUARE,...] [--target TEXT,...]\n"
                  "                    [--detection on|off|both] [--ordering on|off|both]\n"
                  "                    [--max-attempts N] [--threads N] [--json | --csv]\n"
                  "                    [--heatmap FILE] [--quiet]\n"
                  "       %1$s --open FILE [--svg FILE [--gradient]] [--json]\n"),
               {program_name(program)});
    text += '\n';
    // This text names no program and holds no placeholder, so it needs no format(), unlike the
    // synopsis above and the settings below.
    text +=
        tr("Searches for a knight's tour with the engine of \"Parcours du cavalier\",\n"
           "as a run with the real-time display ticked, and prints the board and counters.\n");
    text += '\n';
    // Only the two upper limits are filled in, the first as 9007199254740992. The "(2^53)" beside
    // it and the defaults a1, 55 and on are part of the text: a change to kMaxAttemptLimit or to
    // the initial values in Options must be made here too, and in the translations.
    text += format(
        tr("  --start SQUARE      start square, a1 to h8 or 0 to 63 (default a1)\n"
           "  --target TEXT       the \"Objectif\" text, read as the window reads it (default 55)\n"
           "  --detection on|off  \"Détection précoce des blocages\" (default on)\n"
           "  --ordering on|off   \"favoriser les cases excentrées\" (default on)\n"
           "  --max-attempts N    give up once N forward attempts are made (exit status 3);\n"
           "                      N is a whole number from 0 to %1$s (2^53),\n"
           "                      in digits or as 5e10\n"
           "  --threads N         threads that share a long search, 1 to %2$s (default:\n"
           "                      one per processor this process may use;\n"
           "                      PARCOURS_THREADS sets another default); the results\n"
           "                      are the same for every N, with or without\n"
           "                      --max-attempts\n"),
        {std::to_string(kMaxAttemptLimit), std::to_string(thread_count::kMaxThreads)});
    return text;
}

// The files a run reads and writes, and how it reports.
std::string file_usage() {
    // Continues the option list that search_usage() ends with: usage() joins the two without an
    // empty line, and the three messages here follow each other the same way, so the reader sees
    // one list from --start to --version.
    std::string text =
        tr("  --save FILE         after the run, write the tour file that \"Enregistrer sous\"\n"
           "                      would write (to FILE as given, no extension added); the\n"
           "                      run is printed even when the save fails (exit status 1)\n"
           "  --open FILE         read a tour file and print its board, temps, avance,\n"
           "                      recule and objectif instead of running a search\n"
           "  --svg FILE          draw the board as the window shows it at the end, as an\n"
           "                      SVG picture: step numbers, coordinates, the start square\n"
           "                      and the knight's path\n"
           "  --gradient          colour the squares of the picture with the replay's\n"
           "                      gradient\n");
    // The default of 60 seconds is written out in the text and not taken from
    // kDefaultCheckpointEvery, so the two have to be changed together.
    text +=
        tr("  --checkpoint FILE   keep the state of the run in FILE, replaced at once:\n"
           "                      every --checkpoint-every SECONDS (a whole number,\n"
           "                      default 60), when a signal stops the run, and at its\n"
           "                      end, whatever ended it\n"
           "  --resume FILE       go on with the run kept in FILE and keep checkpointing\n"
           "                      to it; its start, target and search options come from\n"
           "                      the file; --max-attempts (to raise or lower the limit),\n"
           "                      --threads, --checkpoint-every and the outputs may be\n"
           "                      given again; it ends with the report of the run made\n"
           "                      at once\n");
    // The JSON keys are listed by hand. Scripts may depend on them, so a key added to the report
    // or renamed there belongs here as well.
    text +=
        tr("  --json              print one JSON object instead of text; a run and --open\n"
           "                      share the keys version, target, objectif, avance, recule,\n"
           "                      temps, seconds (the elapsed time in seconds; for a run,\n"
           "                      on a steady clock, over every piece of a resumed run),\n"
           "                      board (64 step numbers, a1 first, 0 off the path), path\n"
           "                      (squares in step order) and closed; a run adds start,\n"
           "                      detection, ordering, indice_max and stopped (true when\n"
           "                      --max-attempts or a signal ended the run)\n"
           "  --quiet             no progress line: a run otherwise redraws one on\n"
           "                      standard error when that is a terminal (forward\n"
           "                      attempts, attempts per second, elapsed time, threads)\n"
           "  --help, --version   this text, the version\n");
    return text;
}

// How files are named, the exit statuses, and the other program.
std::string closing_usage(Program program) {
    // Puts into words what same_file_fault() refuses. The exception for a terminal or /dev/null is
    // the early return for a character device in stdout_fault(), and "-" for standard output is
    // accepted for the written files whose rows set dash_is_stream: --save, --svg and --heatmap.
    std::string text =
        tr("FILE may be - for standard input (--open, which refuses a terminal) or\n"
           "standard output (--save, --svg, --heatmap); with --save - or --svg - the text\n"
           "report goes to standard error. Two outputs that name one file, an output that\n"
           "names the file --open or --resume reads, and a FILE that standard output\n"
           "goes to already (> FILE, /dev/stdout) are refused; a terminal or /dev/null\n"
           "is no such file. -- ends the options.\n");
    text += '\n';
    // The statuses for signals follow the shell's custom of 128 plus the signal number: SIGHUP is
    // 1 and gives 129, SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
    text +=
        tr("Exit status: 0 done, 1 a file or a stream could not be read or written,\n"
           "2 bad usage, 3 stopped by --max-attempts with every output written (one that\n"
           "failed gives 1), 129 stopped by SIGHUP, 130 by Ctrl-C (SIGINT), 143 by\n"
           "SIGTERM: the run stops at its next time tick and what it reached is printed,\n"
           "checkpointed and saved as asked. Signals that come together count as one; one\n"
           "given a second or more after the first ends the command at once.\n");
    text += '\n';
    // The last paragraph depends on the program: parcours-mpi explains its own option and status,
    // while parcours-cli only points to the other command. Apart from this and the name in the
    // synopsis, both programs print the same help.
    text += program == Program::Mpi ? mpi_usage()
                                    : tr("parcours-mpi, started by mpirun, takes the same options "
                                         "and shares a long run\n"
                                         "over the ranks of the MPI job, each with all its "
                                         "processors unless --threads\n"
                                         "is given; it reports as parcours-cli does, and their "
                                         "checkpoints are the same.\n");
    return text;
}

}  // namespace

// Builds the whole text and prints nothing. Each part ends with a newline, so the '\n' added on
// either side of the survey part makes an empty line there, while the settings and the file
// options are joined directly to read as one list.
std::string usage(Program program) {
    // One message per paragraph, so that a translation keeps the layout.
    return search_usage(program) + file_usage() + '\n' + survey_usage() + '\n' +
           closing_usage(program);
}

namespace {

// An argument that is not an option, or one given without what it needs.
std::optional<std::string> argument_message(const UsageError& e) {
    // For these faults e.option may be whatever was typed, not a name from the table, so it goes
    // through escaped_text() before it is put in a message.
    const std::string option = escaped_text(e.option);
    switch (e.fault) {
        case UsageFault::UnknownArgument:
            return format(tr("unknown argument '%1$s'"), {option});
        case UsageFault::UnexpectedArgument:
            return format(tr("unexpected argument '%1$s'"), {option});
        case UsageFault::TakesNoValue:
            return format(tr("option '%1$s' takes no value"), {option});
        case UsageFault::NeedsValue:
            return format(tr("option '%1$s' needs a value"), {option});
        // An empty result means that the fault belongs to another group, and usage_message() then
        // asks the next function. A fault added to UsageFault needs a case in one of the three.
        default:
            return std::nullopt;
    }
}

// The option that names a file where "-" stands for a standard stream.
bool dash_is_stream(const std::string& option) {
    // Searches by name because UsageError carries the option as text and not as an OptionId. The
    // program is not asked for, since only a property of the row is wanted.
    for (const OptionRow& row : option_table())
        if (row.name == option) return row.dash_is_stream;
    return false;
}

// A value that the option does not take.
std::optional<std::string> value_message(const UsageError& e) {
    const std::string option = escaped_text(e.option);
    // The value is shown under a limit of kShownValueBytes, so that a very long argument does not
    // swamp the message.
    const std::string value = shown_text(e.value, kShownValueBytes);
    // The expected form reaches this helper untranslated: N_() marks it for the message catalogue
    // where it is written, and tr() looks it up here. A value "maybe" for --detection gives: bad
    // --detection 'maybe' (on, off or both). A text passed without N_() would work but not be
    // collected for translation.
    auto bad = [&](const char* expected) {
        return format(tr("bad %1$s '%2$s' (%3$s)"), {option, value, tr(expected)});
    };
    // Serves the two options that take a period, which differ only in their upper limit. A value
    // "0" for --rank-timeout gives: bad --rank-timeout '0' (a whole number of seconds from 1 to
    // 86400).
    const auto seconds = [&](std::int64_t most) {
        return format(tr("bad %1$s '%2$s' (a whole number of seconds from 1 to %3$s)"),
                      {option, value, std::to_string(most)});
    };
    switch (e.fault) {
        case UsageFault::BadSquare:
            return bad(N_("a1 to h8, 0 to 63, all, or a list such as a1,c2,h8"));
        case UsageFault::BadSwitch:
            return bad(N_("on, off or both"));
        case UsageFault::BadAttempts:
            // Written out instead of going through bad(), whose expected text is fixed and cannot
            // hold a number filled in at run time. BadThreads does the same for its limit.
            return format(tr("bad %1$s '%2$s' (a whole number from 0 to %3$s, such as "
                             "50000000000 or 5e10)"),
                          {option, value, std::to_string(kMaxAttemptLimit)});
        case UsageFault::BadThreads:
            return format(tr("bad %1$s '%2$s' (a whole number from 1 to %3$s)"),
                          {option, value, std::to_string(thread_count::kMaxThreads)});
        case UsageFault::EmptyFileName:
            // The hint offers "-" only where the option's row accepts it: --save, --open, --svg
            // and --heatmap get "a file name, or -", while --checkpoint and --resume get "a file
            // name".
            return bad(dash_is_stream(e.option) ? N_("a file name, or -") : N_("a file name"));
        case UsageFault::TargetNotUtf8:
            return bad(N_("the text is not valid UTF-8"));
        case UsageFault::TargetTooLong:
            // Gives the size instead of the text, which is too long to be useful. trn() picks the
            // singular or plural from that size, so e.value must hold the whole target, not a
            // shortened one. The count is in bytes, as the limit is: "é" takes two in UTF-8.
            return format(
                trn("bad %1$s of %2$s byte (a tour file holds at most %3$s)",
                    "bad %1$s of %2$s bytes (a tour file holds at most %3$s)", e.value.size()),
                {option, std::to_string(e.value.size()), std::to_string(kMaxObjectiveBytes)});
        case UsageFault::EmptyListItem:
            return bad(N_("an item of the list is empty"));
        case UsageFault::BadCheckpointEvery:
            return seconds(kMaxCheckpointEvery);
        case UsageFault::CheckpointOnStream:
            // Reads as: bad --checkpoint '-' (a file name: a checkpoint is kept in a file, ...).
            // The reason is part of the hint because other options do accept "-".
            return bad(
                N_("a file name: a checkpoint is kept in a file, not on a standard "
                   "stream"));
        case UsageFault::BadRankTimeout:
            return seconds(kMaxRankTimeout);
        default:
            return std::nullopt;
    }
}

// Options that do not go together, or with what the process is given.
std::string combination_message(const UsageError& e) {
    const std::string option = escaped_text(e.option);
    // Prepared ahead of the switch for the cases about files. The faults that concern options
    // alone do not use it, and e.value need not be set for them.
    const std::string file = shown_name(e.value, FileAction::Write);
    switch (e.fault) {
        // Both options are fixed by the fault itself, so nothing is read from the error. The same
        // goes for GradientWithoutSvg, EveryWithoutFile and InputIsTerminal.
        case UsageFault::OpenWithSave:
            return tr("--open and --save cannot be combined");
        case UsageFault::OpenWithSearch:
            return format(tr("--open cannot be combined with %1$s"), {option});
        case UsageFault::GradientWithoutSvg:
            return tr("--gradient only colours the picture of --svg");
        case UsageFault::BothOnStdout:
            return format(tr("%1$s and %2$s would both write to standard output"),
                          {option, e.other});
        case UsageFault::SingleRunOnly:
            return format(tr("%1$s is for a single run and cannot be combined with %2$s"),
                          {option, shown_text(e.other, kShownValueBytes)});
        case UsageFault::OpenWithSurvey:
            return format(tr("--open replays one tour file and cannot be combined with %1$s, "
                             "which makes several runs"),
                          {shown_text(e.option, kShownValueBytes)});
        case UsageFault::EveryWithoutFile:
            return tr(
                "--checkpoint-every only sets how often --checkpoint or --resume writes "
                "its file");
        case UsageFault::ResumeWith:
            return format(tr("--resume cannot be combined with %1$s: the run goes on as the "
                             "checkpoint says"),
                          {option});
        // Here option and other are both outputs. In OutputOverInput below, option is the output
        // and other the input, so swapping them when the error is made would turn the sentence
        // round.
        case UsageFault::SameOutputFile:
            return format(tr("%1$s and %2$s would both write %3$s"),
                          {option, escaped_text(e.other), file});
        // The arguments keep the order option, other, file, and the sentence takes the third
        // before the second. With --open t --svg t it says that --svg would overwrite the file,
        // which --open reads.
        case UsageFault::OutputOverInput:
            return format(tr("%1$s would overwrite %3$s, which %2$s reads"),
                          {option, escaped_text(e.other), file});
        case UsageFault::StdoutOverOutput:
            return format(tr("%1$s would write %2$s, where standard output goes"), {option, file});
        // The file comes first in this sentence although it is the second argument: standard
        // output does the damage, and the option named is the one that reads the file.
        case UsageFault::StdoutOverInput:
            return format(tr("standard output would overwrite %2$s, which %1$s reads"),
                          {option, file});
        case UsageFault::InputIsTerminal:
            return tr(
                "--open - reads a tour file from standard input, which is a terminal: "
                "name the file, or send it through a pipe");
        // The end of the chain returns an empty string, not an empty optional, so a fault that no
        // case names still gives usage_message() something to print: the pointer to --help alone.
        default:
            return {};
    }
}

}  // namespace

// Asks the three groups in turn and keeps the first answer. Each fault has its case in one group
// only, so the order does not change the words. The last function always returns a string, which
// is why *what may be read without another check.
std::string usage_message(const UsageError& e, Program program) {
    std::optional<std::string> what = argument_message(e);
    if (!what) what = value_message(e);
    if (!what) what = combination_message(e);
    // The hint is a message of its own that starts with "; " and names the program being run: an
    // unknown "--foo" given to parcours-mpi ends as unknown argument '--foo'; see 'parcours-mpi
    // --help'. No newline is added.
    return *what + format(tr("; see '%1$s --help'"), {program_name(program)});
}

}  // namespace pdc::cli
