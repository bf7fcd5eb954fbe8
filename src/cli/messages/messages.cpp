// SPDX-License-Identifier: MIT
#include "cli/messages/messages.h"

#include <libintl.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "board/squares.h"
#include "cli/version.h"
#include "form/convert.h"
#include "search/thread_count.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

namespace {
// share/locale beside the program's bin folder, so that a package installed
// under any prefix finds its catalogues; locale beside the program in the
// build tree; the configured folder otherwise.
std::string installed_locale_dir() {
    std::error_code ec;
    // The link leads to the real binary, so a symlink to the program in another folder does not
    // change where catalogues are looked for. With the error code passed, a failed read does not
    // throw: the search is skipped and the configured folder is used.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path here = exe.parent_path();
        // For /opt/x/bin/prog the candidates are /opt/x/share/locale, then /opt/x/bin/locale; the
        // first that exists wins, so an installed catalogue goes before one beside the program. A
        // missing folder only sets ec and the loop moves on.
        for (const auto& dir : {here.parent_path() / "share" / "locale", here / "locale"})
            if (std::filesystem::is_directory(dir, ec)) return dir.string();
    }
    return kLocaleDir;
}

// The command's way of saying the shared phrases: through its catalogue, in
// the language of LC_MESSAGES, English where it has no translation.
class Catalogue final : public wording::Language {
public:
    // A phrase without a plural form goes through tr(), and n is then ignored. The text is looked
    // up anew at each call and nothing is kept here, so the one shared object can serve every
    // caller.
    std::string say(const wording::Phrase& phrase, unsigned long n) const override {
        return phrase.english_plural ? trn(phrase.english, phrase.english_plural, n)
                                     : tr(phrase.english);
    }
};
}  // namespace

// Writes the message as it stands and ends the line itself. The caller passes text without a final
// newline, with values from the user or a file already escaped.
void Diagnostics::say(std::string_view message) const {
    err << program << ": " << message << '\n';
}

// Has to run before the first tr() or trn(): until then gettext looks for the domain in its
// default folder, and the messages may stay English though a catalogue is installed.
void bind_messages() {
    const char* dir = std::getenv("PARCOURS_LOCALEDIR");
    // A variable that is set but empty counts as not set.
    const std::string folder = dir && *dir ? std::string(dir) : installed_locale_dir();
    bindtextdomain(kTextDomain, folder.c_str());
    // Without this, gettext converts translations to the character set of the locale, and tr()
    // could no longer promise UTF-8.
    bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string tr(const char* msgid) {
    // Names the domain at each call, so no textdomain() call is needed. With no translation,
    // gettext hands back msgid itself, which is how the English text comes through; msgid is thus
    // both the key and the fallback, and a changed wording needs its catalogue entry changed too.
    return dgettext(kTextDomain, msgid);
}

std::string trn(const char* singular, const char* plural, unsigned long n) {
    // n only picks the form, by the plural rule of the catalogue or, without one, singular for 1
    // alone. The number is not put into the text: the caller does that with format().
    return dngettext(kTextDomain, singular, plural, n);
}

std::string shown_name(const std::string& name, FileAction action) {
    // Only the exact name "-" is the stream; "./-" is shown as a file. The action tells which of
    // the two streams is meant.
    if (name == kStdStream)
        return action == FileAction::Read ? tr("standard input") : tr("standard output");
    return format(tr("the file '%1$s'"), {escaped_text(name)});
}

const wording::Language& catalogue() {
    // Built on the first call and kept until the program ends, so the reference may be held on to.
    static const Catalogue language;
    return language;
}

std::string file_error_message(const FileError& e) {
    const std::string reason = wording::file_error_reason(e, catalogue());
    const std::string file = shown_name(e.path, e.action);
    // Each action has a whole sentence of its own, and the placeholders are numbered, so a
    // translation may put the reason before the file name.
    return e.action == FileAction::Read ? format(tr("cannot read %1$s: %2$s"), {file, reason})
                                        : format(tr("cannot write to %1$s: %2$s"), {file, reason});
}

std::string threads_variable_message(const std::string& text) {
    // The text is cut and escaped before it goes into the message, as an environment variable can
    // hold anything of any length.
    return format(tr("PARCOURS_THREADS '%1$s' is not a whole number from 1 to %2$s: the default "
                     "is used"),
                  {shown_text(text, kShownValueBytes), std::to_string(thread_count::kMaxThreads)});
}

namespace {
// The state a checkpoint holds that no run leaves, by its fault.
const char* state_message(StateFault f) {
    // The texts are only marked with N_() here; checkpoint_message() translates the one returned.
    // None and a value outside the enumeration both reach the general sentence after the switch.
    switch (f) {
        case StateFault::None:
            break;
        case StateFault::Rows:
            return N_("the knight's moves are not those of its options");
        case StateFault::Target:
            return N_("the target is not 0 to 64");
        case StateFault::Head:
            return N_("the head of the path is not a square of the board");
        case StateFault::FirstSlot:
            return N_("the next move of the head is not one of its moves");
        case StateFault::PathFree:
            return N_("a square of the path is free, or a square off the path is taken");
        case StateFault::PathStep:
            return N_("the steps of the path do not go down by one to the start square");
        case StateFault::PathSlot:
            return N_("a square of the path does not lead to the next");
        case StateFault::Counts:
            return N_("the counts of the dead-end test do not follow the board");
        case StateFault::CutOff:
            return N_("a free square is cut off, which the dead-end test never allows");
    }
    return N_("no run leaves this state");
}

// A state no run leaves, beyond what the search itself refuses.
const char* run_message(RunFault f) {
    // Some of these texts hold %1$s for a square and others do not. The caller passes the square
    // in every case, so a new text may use %1$s but no higher number.
    switch (f) {
        case RunFault::None:
            break;
        case RunFault::NotKnightMove:
            return N_("the path goes to %1$s, which is not a knight's move from the square before");
        case RunFault::Destination:
            return N_("the square before %1$s on the path does not name it as its destination");
        case RunFault::EndedOffTarget:
            return N_("it is marked as ended, but its path does not reach the target");
        case RunFault::EndedFirstSlot:
            return N_("it is marked as ended, but the head of its path has tried moves already");
        case RunFault::RunningAtTarget:
            return N_("it is not marked as ended, but its path has reached the target");
        case RunFault::HighestStep:
            return N_("the highest step is below the head's, or past the target");
        case RunFault::Counters:
            return N_("the forward attempts and steps back do not agree with the path");
        case RunFault::StartOutOfMoves:
            return N_(
                "its start square is marked as out of moves, though a run reaches every target "
                "from 0 to 64 from any square");
    }
    return N_("no run leaves this state");
}

std::string square_text(int n) {
    // The number can come from a damaged checkpoint, so one off the board becomes "?" and never
    // reaches square_name().
    if (n < 0 || n >= 64) return "?";
    return square_name(n);
}

// A number as it was stored, with no more digits than it needs ("-5", "nan").
std::string real_text(double x) {
    char buf[32];
    // Gives the shortest digits that read back as the same double, with a point in any locale.
    // That takes at most 24 characters, so the 32 of the buffer suffice and the error code needs
    // no check.
    const auto out = std::to_chars(std::begin(buf), std::end(buf), x);
    // to_chars writes no terminating zero, so the end of the text has to come from out.ptr.
    return std::string(buf, out.ptr);
}

// A field of a checkpoint out of its range, by the name its reader gives it;
// %1$s is the value.
const char* field_message(std::string_view field) {
    static const struct {
        const char* field;
        const char* message;
    } kFields[] = {
        {"length", N_("the length of its content is out of range (%1$s)")},
        {"flags", N_("its flags are out of range (%1$s)")},
        {"text length", N_("the length of the objective is out of range (%1$s)")},
        {"start", N_("the start square is out of range (%1$s)")},
        {"target", N_("the target is out of range (%1$s)")},
        {"head", N_("the head of the path is out of range (%1$s)")},
        {"first slot", N_("the next move of the head is out of range (%1$s)")},
        {"highest step", N_("the highest step is out of range (%1$s)")},
        {"avance", N_("the count of forward attempts is past the most a run makes (%1$s, at most "
                      "%2$s)")},
        {"recule", N_("the count of steps back is past the most a run makes (%1$s, at most %2$s)")},
        {"limit", N_("the attempt limit is past the highest one allowed (%1$s, at most %2$s)")},
        {"seconds", N_("the elapsed time is not a finite number of seconds, 0 or more (%1$s)")},
    };
    // Compares the text of the names, so an entry must match the reader's spelling exactly. A name
    // not in the table still gets the general message below, with its value.
    for (const auto& f : kFields)
        if (field == f.field) return f.message;
    return N_("a field is out of range (%1$s)");
}
}  // namespace

// The kind decides which of the other fields of e are read, and what they mean: number is a byte
// count for Truncated, a version for Version and a target for TargetNotObjective.
std::string checkpoint_message(const CheckpointError& e) {
    using Kind = CheckpointError::Kind;
    const std::string number = std::to_string(e.number);
    switch (e.kind) {
        case Kind::Empty:
            return tr("the file is empty");
        case Kind::NotCheckpoint:
            return tr("not a checkpoint");
        case Kind::Truncated:
            // e.number is used twice: as a number to pick the form, and as text to fill it. 1
            // gives "1 byte is there", 40 gives "40 bytes are there".
            return format(trn("the checkpoint is truncated: %1$s byte is there",
                              "the checkpoint is truncated: %1$s bytes are there", e.number),
                          {number});
        case Kind::Version:
            return format(tr("checkpoint version %1$s is not supported (version %2$s expected)"),
                          {number, std::to_string(kCheckpointVersion)});
        case Kind::Damaged:
            return tr("the checkpoint is damaged: its checksum does not match");
        case Kind::BadValue:
            // Both values go to every field message, though only those with %2$s show the maximum.
            // The seconds are the one field kept as a real number, so they are taken from
            // e.seconds.
            return format(tr(field_message(e.field)),
                          {std::string_view(e.field) == "seconds" ? real_text(e.seconds) : number,
                           std::to_string(kMaxCheckpointCount)});
        case Kind::BadSquareField:
            return format(tr("the field %1$s of the square %2$s is out of range (%3$s)"),
                          {e.field, square_text(e.square), std::to_string(e.value)});
        case Kind::LimitWithoutFlag:
            return format(
                tr("it holds an attempt limit (%1$s), but its flags say the run has none"),
                {number});
        case Kind::TargetNotObjective:
            return format(tr("the target (%1$s) is not the one its objective gives (%2$s)"),
                          {number, std::to_string(e.value)});
        case Kind::TrailingBytes:
            return format(trn("%1$s byte too many after the checksum",
                              "%1$s bytes too many after the checksum", e.number),
                          {number});
        case Kind::TextNotUtf8:
            return tr("the objective is not valid UTF-8 text");
        case Kind::TextTooLong:
            return tr("the objective is too long for a checkpoint");
        case Kind::InconsistentState: {
            // A run fault goes before a state fault: e.state is looked at only when e.run is None.
            const std::string why = e.run != RunFault::None
                                        ? format(tr(run_message(e.run)), {square_text(e.square)})
                                        : tr(state_message(e.state));
            return format(tr("no run leaves the state it holds: %1$s"), {why});
        }
    }
    return tr("the content of the file is wrong");
}

std::string checkpoint_given_up_message(const std::string& failure) {
    // The failure is a finished, translated sentence that opens the message, so it should carry no
    // full stop of its own; the same holds for the two functions below.
    return format(tr("%1$s; the run is given up, as it could not be resumed"), {failure});
}

std::string checkpoint_goes_on_message(const std::string& failure) {
    return format(tr("%1$s; the run goes on and tries again at the next checkpoint"), {failure});
}

std::string checkpoint_last_message(const std::string& failure) {
    return format(tr("%1$s; the last checkpoint of the run could not be written"), {failure});
}

std::string signal_name(int signal) {
    // The names are not translated. A signal without a case shows its number, such as "signal 3".
    switch (signal) {
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal);
    }
}

std::string stopped_message(int signal) {
    if (signal == SIGINT) return tr("interrupted: what the run had reached is shown");
    return format(tr("stopped by %1$s: what the run had reached is shown"), {signal_name(signal)});
}

std::string survey_stopped_message(int signal, std::size_t done, std::size_t runs) {
    const std::string run = std::to_string(done);
    const std::string total = std::to_string(runs);
    if (signal == SIGINT)
        return format(tr("interrupted in run %1$s of %2$s: the runs up to it are shown"),
                      {run, total});
    return format(tr("stopped by %1$s in run %2$s of %3$s: the runs up to it are shown"),
                  {signal_name(signal), run, total});
}

std::string resume_hint_message(std::string_view program, const std::string& checkpoint) {
    // Single quotes keep every character but the quote itself, which is
    // closed, escaped and opened again.
    std::string quoted = "'";
    // Escaping comes first, so that the quotes enclose exactly the text shown. The name it's
    // becomes 'it'\''s'.
    for (const char c : escaped_text(checkpoint)) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    const std::string command = std::string(program) + " --resume " + quoted;
    return format(tr("to go on with the run: %1$s"), {command});
}

std::string late_signal_message(int signal) {
    return format(tr("%1$s came while the results were being written: they were written whole"),
                  {signal_name(signal)});
}

std::string elapsed_text(double seconds) {
    // 2^64 seconds and more (a checkpoint may hold any finite time) show as
    // the largest count.
    constexpr double kPastCounts = 18446744073709551616.0;
    // Written as !(seconds > 0) so that NaN gives 0 along with negative times. The upper bound is
    // tested before the cast, since converting a double that does not fit the integer is
    // undefined. Fractions are dropped: 3725.9 becomes 3725.
    const std::uint64_t whole = !(seconds > 0)           ? 0
                                : seconds >= kPastCounts ? UINT64_MAX
                                                         : static_cast<std::uint64_t>(seconds);
    char buf[40];
    // 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05". The hours are not
    // reduced: 360000 shows as "100:00:00". The largest count has 16 digits of hours, well within
    // the buffer.
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60),
                  static_cast<unsigned long long>(whole % 60));
    return buf;
}

std::string days_text(double seconds) {
    // Worked in floating point: a checkpoint may hold any finite time.
    const double whole = seconds > 0 ? std::floor(seconds) : 0;
    // With 86400 seconds in a day, 183845 gives 2 days and a rest of 11045, shown as "2 days
    // 03:04:05".
    const double days = std::floor(whole / kSecondsPerDay);
    // For very large times the product is rounded and the difference can fall below 0 or reach a
    // day or more; the clamp keeps the clock part between 00:00:00 and 23:59:59.
    const double rest = std::clamp(whole - days * kSecondsPerDay, 0.0, kSecondsPerDay - 1.0);
    // "%.0f" writes out every digit, and the largest double has 309 of them.
    char count[400];
    std::snprintf(count, sizeof count, "%.0f", days);
    // Used only to choose the plural form, while the count shown comes from the buffer. The cap
    // keeps the cast in range even where unsigned long has 32 bits.
    const auto n = days < 1e9 ? static_cast<unsigned long>(days) : 1'000'000'000UL;
    return format(trn("%1$s day %2$s", "%1$s days %2$s", n), {count, elapsed_text(rest)});
}

}  // namespace pdc::cli
