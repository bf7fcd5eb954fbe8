// SPDX-License-Identifier: MIT
#pragma once
// The companion command's messages in the user's language. The texts in the
// code are English; gettext (from the C library) turns them into the language
// of LC_MESSAGES when a catalogue for it is installed, and leaves them English
// otherwise. Every failure reaches here as a value (a FileError, a
// UsageError) and is worded here, the reasons of a tour file from the
// phrases the window shares (wording/wording.h). JSON keys and values, file
// contents and pictures never pass through here.

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "checkpoint/checkpoint.h"
#include "tourfile/tour_error.h"
#include "wording/wording.h"

namespace pdc::cli {

// The file name that stands for standard input (--open) or output (--save,
// --svg).
inline constexpr const char* kStdStream = "-";

// A value from the user or from a file is shown whole up to this much, its
// control characters escaped; a key is cut at wording::kShownKeyBytes.
inline constexpr std::size_t kShownValueBytes = 200;

// The catalogue domain, also the base name of the installed .mo files.
inline constexpr const char* kTextDomain = "parcours-cli";

// Binds the domain to its catalogue folder: $PARCOURS_LOCALEDIR when it is set
// (the tests point it at the build tree), else the installed locale folder.
// Does not touch the process's locale: main() does that.
void bind_messages();

// Where the command says what went wrong or what it did instead: standard
// error, one line a message, begun by the name of the program that speaks
// ("parcours-cli: cannot read ..."), so that the user of a pipeline knows
// which command it was. The one place that makes that prefix.
struct Diagnostics {
    std::string_view program;
    std::ostream& err;

    void say(std::string_view message) const;
};

// The translation of an English message, as UTF-8.
std::string tr(const char* msgid);
// The translation of a message whose wording depends on the number n
// (English: singular for 1, plural otherwise).
std::string trn(const char* singular, const char* plural, unsigned long n);

// The phrases of wording/wording.h said through the catalogue.
const wording::Language& catalogue();

using wording::format;

// How a file is named in messages: "the file '…'" with the name made safe
// for a terminal, or standard input or output for "-".
std::string shown_name(const std::string& name, FileAction action);

// "cannot read …: <reason>" or "cannot write to …: <reason>".
std::string file_error_message(const FileError& e);
// PARCOURS_THREADS holds text that is not a thread count.
std::string threads_variable_message(const std::string& text);

// What is wrong with the bytes of a checkpoint.
std::string checkpoint_message(const CheckpointError& e);

// A checkpoint that could not be written (the file's message given): the
// first one, which gives the run up; one while the run goes on.
std::string checkpoint_given_up_message(const std::string& failure);
std::string checkpoint_goes_on_message(const std::string& failure);
// The last checkpoint of a run could not be written: the file does not hold
// where the run ended.
std::string checkpoint_last_message(const std::string& failure);

// The name of a signal that stops a run ("SIGTERM").
std::string signal_name(int signal);
// A run stopped by that signal: what it reached is shown. A Ctrl-C (SIGINT)
// is told as an interruption, the word its user knows it by; any other
// signal by its name.
std::string stopped_message(int signal);
// A survey stopped by that signal in run `done` of `runs`.
std::string survey_stopped_message(int signal, std::size_t done, std::size_t runs);
// How to go on with a run stopped by a signal, from its checkpoint file:
// the program's command to type, with the file name quoted for a shell and
// made safe for a terminal.
std::string resume_hint_message(std::string_view program, const std::string& checkpoint);
// A signal that came after the run had ended, while its results were
// being written: they were written whole.
std::string late_signal_message(int signal);

// Whole seconds as "hh:mm:ss"; the hours widen past 99.
std::string elapsed_text(double seconds);
// An elapsed time as the text report shows it past a day: "2 days 03:04:05".
std::string days_text(double seconds);

}  // namespace pdc::cli
