// SPDX-License-Identifier: MIT
#pragma once
// The companion command's messages in the user's language. The texts in the
// code are English; gettext (from the C library) turns them into the language
// of LC_MESSAGES when a catalogue for it is installed, and leaves them English
// otherwise. Every failure reaches here as a value (a FileError, a
// UsageError) and is worded here only. JSON keys and values, file contents
// and pictures never pass through here.

#include <initializer_list>
#include <string>
#include <string_view>

#include "checkpoint/checkpoint.h"
#include "tourfile/tour_error.h"

// Marks a text for the catalogue that is translated later, through tr().
#define N_(text) text

namespace pdc::cli {

// The file name that stands for standard input (--open) or output (--save,
// --svg).
inline constexpr const char* kStdStream = "-";

// The catalogue domain, also the base name of the installed .mo files.
inline constexpr const char* kTextDomain = "parcours-cli";

// Binds the domain to its catalogue folder: $PARCOURS_LOCALEDIR when it is set
// (the tests point it at the build tree), else the installed locale folder.
// Does not touch the process's locale: main() does that.
void bind_messages();

// The name that begins each message on standard error ("parcours-cli: ..."),
// and that --version shows: the command that reuses these options and
// reports (parcours-mpi) sets its own once, before anything is said.
std::string_view program_name();
void set_program_name(std::string_view name);

// The translation of an English message, as UTF-8.
std::string tr(const char* msgid);
// The translation of a message whose wording depends on the number n
// (English: singular for 1, plural otherwise).
std::string trn(const char* singular, const char* plural, unsigned long n);

// A message with its numbered arguments ("%1$s" to "%9$s", as printf and
// gettext know them) replaced by the given texts, so that a translation may
// put them in another order; "%%" is a percent sign.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);

// How a file is named in messages: "the file '…'" with the name made safe
// for a terminal, or standard input or output for "-".
std::string shown_name(const std::string& name, FileAction action);

// The reason for an errno value.
std::string system_message(int error);
// What is wrong with the bytes of a tour file or with a record to save.
std::string format_message(const FormatError& e);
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

// The name of a signal that stops a run ("SIGTERM").
std::string signal_name(int signal);
// A run stopped by that signal: what it reached is shown.
std::string stopped_message(int signal);
// A survey stopped by that signal in run `done` of `runs`.
std::string survey_stopped_message(int signal, std::size_t done, std::size_t runs);
// How to go on with a run stopped by a signal, from its checkpoint file:
// the command to type, with the file name quoted for a shell and made safe
// for a terminal.
std::string resume_hint_message(const std::string& checkpoint);
// A signal that came after the run had ended, while its results were
// being written: they were written whole.
std::string late_signal_message(int signal);

// Whole seconds as "hh:mm:ss"; the hours widen past 99.
std::string elapsed_text(double seconds);
// An elapsed time as the text report shows it past a day: "2 days 03:04:05".
std::string days_text(double seconds);

}  // namespace pdc::cli
