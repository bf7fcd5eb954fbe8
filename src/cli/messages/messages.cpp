// SPDX-License-Identifier: MIT
#include "cli/messages/messages.h"

#include <libintl.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/version.h"
#include "search/thread_count.h"
#include "tourfile/tour_file.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

namespace {
// share/locale beside the program's bin folder, so that a package installed
// under any prefix finds its catalogues; locale beside the program in the
// build tree; the configured folder otherwise.
std::string installed_locale_dir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path here = exe.parent_path();
        for (const auto& dir : {here.parent_path() / "share" / "locale", here / "locale"})
            if (std::filesystem::is_directory(dir, ec)) return dir.string();
    }
    return kLocaleDir;
}

// Texts that come from the user or from a file: keys are cut, values and
// names shown whole; control characters are escaped in all of them.
constexpr std::size_t kShownKeyBytes = 40;
constexpr std::size_t kShownValueBytes = 200;

std::string key_text(const std::string& key) {
    return shown_text(key, kShownKeyBytes);
}

std::string number(std::uint64_t n) {
    return std::to_string(n);
}

const char* type_message(BagType t) {
    switch (t) {
        case BagType::Int16:
            return N_("16-bit integer");
        case BagType::Date:
            return N_("date");
        case BagType::Double:
            return N_("float");
        case BagType::Text:
            return N_("text");
    }
    return N_("unknown type");
}
}  // namespace

namespace {
std::string_view g_program_name = "parcours-cli";
}  // namespace

std::string_view program_name() {
    return g_program_name;
}

void set_program_name(std::string_view name) {
    g_program_name = name;
}

void bind_messages() {
    const char* dir = std::getenv("PARCOURS_LOCALEDIR");
    const std::string folder = dir && *dir ? std::string(dir) : installed_locale_dir();
    bindtextdomain(kTextDomain, folder.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string tr(const char* msgid) {
    return dgettext(kTextDomain, msgid);
}

std::string trn(const char* singular, const char* plural, unsigned long n) {
    return dngettext(kTextDomain, singular, plural, n);
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // "%N$s" with N from 1 to 9.
        if (pattern[i] == '%' && i + 3 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9' && pattern[i + 2] == '$' && pattern[i + 3] == 's') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                i += 3;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string shown_name(const std::string& name, FileAction action) {
    if (name == kStdStream)
        return action == FileAction::Read ? tr("standard input") : tr("standard output");
    return format(tr("the file '%1$s'"), {escaped_text(name)});
}

std::string system_message(int error) {
    switch (system_cause(error)) {
        case SystemCause::Unknown:
            return tr("the system gave no reason");
        case SystemCause::NoSpace:
            return tr("no space left on the disk");
        case SystemCause::Denied:
            return tr("permission denied");
        case SystemCause::IsFolder:
            return tr("it is a folder, not a file");
        case SystemCause::NotFound:
            return tr("no such file or folder");
        case SystemCause::NotFolder:
            return tr("a part of the path is not a folder");
        case SystemCause::ReadOnly:
            return tr("the medium is read-only");
        case SystemCause::TooBig:
            return tr("the file size limit is exceeded");
        case SystemCause::NameTooLong:
            return tr("the file name is too long");
        case SystemCause::InputOutput:
            return tr("input/output error on the medium");
        case SystemCause::BrokenPipe:
            return tr("nothing reads the other end of the pipe");
        case SystemCause::NotOpen:
            return tr("it is not open (closed file descriptor)");
        case SystemCause::LinkLoop:
            return tr("too many symbolic links in the path");
        case SystemCause::TooManyFiles:
            return tr("too many open files");
        case SystemCause::NoMemory:
            return tr("not enough memory");
        case SystemCause::Busy:
            return tr("the file is busy");
        case SystemCause::Other:
            break;
    }
    const std::string name = errno_name(error);
    if (name.empty()) return format(tr("system error (code %1$s)"), {std::to_string(error)});
    return format(tr("system error %1$s (code %2$s)"), {name, std::to_string(error)});
}

std::string format_message(const FormatError& e) {
    const std::string value = number(e.value);
    const std::string limit = number(e.limit);
    const std::string entry = number(e.entry);
    const std::string key = key_text(e.key);
    switch (e.fault) {
        case FormatFault::Empty:
            return tr("the file is empty");
        case FormatFault::NotTourFile:
            return tr("not a tour file");
        case FormatFault::HeaderTruncated:
            return format(
                trn("the file is truncated: its header is incomplete (%1$s byte of %2$s)",
                    "the file is truncated: its header is incomplete (%1$s bytes of %2$s)",
                    e.value),
                {value, limit});
        case FormatFault::UnknownVersion:
            return format(tr("file format version %1$s is not supported (version %2$s expected)"),
                          {value, limit});
        case FormatFault::NotByteArray:
            return tr("the content is not a one-dimensional array of bytes");
        case FormatFault::ImageTooLong:
            return format(tr("the length given (%1$s bytes) is over the limit of %2$s bytes"),
                          {value, limit});
        case FormatFault::ImageTruncated:
            return format(
                trn("the file is truncated: %1$s bytes of content announced, %2$s there",
                    "the file is truncated: %1$s bytes of content announced, %2$s there", e.limit),
                {value, limit});
        case FormatFault::NotBag:
            return tr("the content is not a property bag");
        case FormatFault::BagHeaderTruncated:
            return tr("the header of the property bag is truncated");
        case FormatFault::UnknownBagVersion:
            return format(tr("property bag version %1$s is not supported (version %2$s expected)"),
                          {value, limit});
        case FormatFault::TooManyEntries:
            return format(
                trn("%1$s entry announced, more than the %2$s bytes of the content can hold",
                    "%1$s entries announced, more than the %2$s bytes of the content can hold",
                    e.value),
                {value, limit});
        case FormatFault::EntryTruncated:
            return format(tr("entry %1$s is truncated"), {entry});
        case FormatFault::KeyNotUtf8:
            return format(tr("entry %1$s: the key is not valid UTF-8"), {entry});
        case FormatFault::TextNotUtf8:
            return format(tr("entry %1$s: the text is not valid UTF-8"), {entry});
        case FormatFault::UnknownType:
            return format(tr("entry %1$s: unknown value type %2$s"), {entry, value});
        case FormatFault::TrailingBytes:
            return format(trn("%1$s byte too many after the last entry",
                              "%1$s bytes too many after the last entry", e.value),
                          {value});
        case FormatFault::MissingSquares:
            return format(trn("squares are missing: %1$s entry '%2$s' instead of 64",
                              "squares are missing: %1$s entries '%2$s' instead of 64", e.value),
                          {value, key});
        case FormatFault::ExtraSquare:
            return format(tr("the entry '%1$s' is one too many (more than 64 squares)"), {key});
        case FormatFault::MissingEntry:
            return format(tr("the entry '%1$s' is missing"), {key});
        case FormatFault::WrongType:
            if (e.entry)
                return format(
                    tr("the entry '%1$s' number %2$s is of type '%3$s' instead of '%4$s'"),
                    {key, entry, tr(type_message(e.found)), tr(type_message(e.wanted))});
            return format(tr("the entry '%1$s' is of type '%2$s' instead of '%3$s'"),
                          {key, tr(type_message(e.found)), tr(type_message(e.wanted))});
        case FormatFault::UnexpectedEntry:
            return format(tr("unexpected entry '%1$s'"), {key});
        case FormatFault::TimeNotFinite:
            return format(tr("the time ('%1$s') is not a finite number"), {key});
        case FormatFault::ForwardNotCount:
            return format(tr("the forward attempts ('%1$s') are not a finite number 0 or more"),
                          {key});
        case FormatFault::BackNotCount:
            return format(tr("the steps back ('%1$s') are not a finite number 0 or more"), {key});
        case FormatFault::ObjectiveNotUtf8:
            return format(tr("the objective ('%1$s') is not valid UTF-8 text"), {key});
        case FormatFault::ObjectiveTooLong:
            return format(
                trn("the objective is too long for a tour file (%1$s byte, at most %2$s)",
                    "the objective is too long for a tour file (%1$s bytes, at most %2$s)",
                    e.value),
                {value, limit});
    }
    return tr("the content of the file is wrong");
}

std::string file_error_message(const FileError& e) {
    std::string reason;
    switch (e.fault) {
        case FileFault::System:
            reason = system_message(e.error);
            break;
        case FileFault::NotRegular:
            reason = tr("it is not a regular file");
            break;
        case FileFault::Format:
            reason = format_message(e.format);
            break;
    }
    if (e.existing_kept) reason += tr("; the existing file was not changed");
    const std::string file = shown_name(e.path, e.action);
    return e.action == FileAction::Read ? format(tr("cannot read %1$s: %2$s"), {file, reason})
                                        : format(tr("cannot write to %1$s: %2$s"), {file, reason});
}

std::string threads_variable_message(const std::string& text) {
    return format(tr("PARCOURS_THREADS '%1$s' is not a whole number from 1 to %2$s: the default "
                     "is used"),
                  {shown_text(text, kShownValueBytes), std::to_string(thread_count::kMaxThreads)});
}

namespace {
// The state a checkpoint holds that no run leaves, by its fault.
const char* state_message(StateFault f) {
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

// The fields of a checkpoint, by the names its reader gives them.
std::string field_name(const char* field) {
    static const struct {
        const char* field;
        const char* words;
    } kFields[] = {
        {"length", N_("the length of its content")},
        {"flags", N_("its flags")},
        {"free", N_("the free mark of a square")},
        {"text length", N_("the length of the objective")},
        {"start", N_("the start square")},
        {"target", N_("the target")},
        {"head", N_("the head of the path")},
        {"first slot", N_("the next move of the head")},
        {"highest step", N_("the highest step")},
        {"limit", N_("the attempt limit")},
        {"seconds", N_("the elapsed time")},
    };
    for (const auto& f : kFields)
        if (std::string_view(field) == f.field) return tr(f.words);
    return shown_text(field, kShownKeyBytes);
}
}  // namespace

std::string checkpoint_message(const CheckpointError& e) {
    using Kind = CheckpointError::Kind;
    const std::string number = std::to_string(e.number);
    switch (e.kind) {
        case Kind::Empty:
            return tr("the file is empty");
        case Kind::NotCheckpoint:
            return tr("not a checkpoint");
        case Kind::Truncated:
            return format(trn("the checkpoint is truncated: %1$s byte is there",
                              "the checkpoint is truncated: %1$s bytes are there", e.number),
                          {number});
        case Kind::Version:
            return format(tr("checkpoint version %1$s is not supported (version %2$s expected)"),
                          {number, std::to_string(kCheckpointVersion)});
        case Kind::Damaged:
            return tr("the checkpoint is damaged: its checksum does not match");
        case Kind::BadValue:
            return format(tr("%1$s is out of range (%2$s)"), {field_name(e.field), number});
        case Kind::TrailingBytes:
            return format(trn("%1$s byte too many after the checksum",
                              "%1$s bytes too many after the checksum", e.number),
                          {number});
        case Kind::TextNotUtf8:
            return tr("the objective is not valid UTF-8 text");
        case Kind::TextTooLong:
            return tr("the objective is too long for a checkpoint");
        case Kind::InconsistentState:
            return format(tr("no run leaves the state it holds: %1$s"),
                          {tr(state_message(e.state))});
    }
    return tr("the content of the file is wrong");
}

std::string checkpoint_given_up_message(const std::string& failure) {
    return format(tr("%1$s; the run is given up, as it could not be resumed"), {failure});
}

std::string checkpoint_goes_on_message(const std::string& failure) {
    return format(tr("%1$s; the run goes on and tries again at the next checkpoint"), {failure});
}

std::string signal_name(int signal) {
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
    // A Ctrl-C keeps the words it has always had.
    if (signal == SIGINT) return tr("interrupted: what the run had reached is shown");
    return format(tr("stopped by %1$s: what the run had reached is shown"), {signal_name(signal)});
}

std::string survey_stopped_message(int signal, std::size_t done, std::size_t runs) {
    const std::string run = std::to_string(done);
    const std::string total = std::to_string(runs);
    // A Ctrl-C keeps the words it has always had.
    if (signal == SIGINT)
        return format(tr("interrupted in run %1$s of %2$s: the runs up to it are shown"),
                      {run, total});
    return format(tr("stopped by %1$s in run %2$s of %3$s: the runs up to it are shown"),
                  {signal_name(signal), run, total});
}

std::string resume_hint_message(const std::string& checkpoint) {
    // Single quotes keep every character but the quote itself, which is
    // closed, escaped and opened again.
    std::string quoted = "'";
    for (const char c : escaped_text(checkpoint)) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    const std::string command = std::string(program_name()) + " --resume " + quoted;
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
    const std::uint64_t whole = !(seconds > 0)           ? 0
                                : seconds >= kPastCounts ? UINT64_MAX
                                                         : static_cast<std::uint64_t>(seconds);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60),
                  static_cast<unsigned long long>(whole % 60));
    return buf;
}

std::string days_text(double seconds) {
    // Worked in floating point: a checkpoint may hold any finite time.
    const double whole = seconds > 0 ? std::floor(seconds) : 0;
    const double days = std::floor(whole / 86400);
    const double rest = std::clamp(whole - days * 86400, 0.0, 86399.0);
    char count[400];
    std::snprintf(count, sizeof count, "%.0f", days);
    const auto n = days < 1e9 ? static_cast<unsigned long>(days) : 1'000'000'000UL;
    return format(trn("%1$s day %2$s", "%1$s days %2$s", n), {count, elapsed_text(rest)});
}

}  // namespace pdc::cli
