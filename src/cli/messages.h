// SPDX-License-Identifier: MIT
#pragma once
// The companion command's messages in the user's language. The texts in the
// code are English; gettext (from the C library) turns them into the language
// of LC_MESSAGES when a catalogue for it is installed. JSON keys and values,
// file contents and pictures never pass through here.

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text for the catalogue that is translated later, through tr().
#define N_(text) text

namespace pdc::cli {

// The catalogue domain, also the base name of the installed .mo files.
inline constexpr const char* kTextDomain = "parcours-cli";

// Binds the domain to its catalogue folder: $PARCOURS_LOCALEDIR when it is set
// (the tests point it at the build tree), else the installed locale folder.
// Does not touch the process's locale: main() does that.
void bind_messages();

// The translation of an English message, as UTF-8.
std::string tr(const char* msgid);
// The translation of a message whose wording depends on the number n
// (English: singular for 1, plural otherwise).
std::string trn(const char* singular, const char* plural, unsigned long n);

// A message with its "%s" replaced by the given texts, in order.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);

// The reason for an errno value in the user's language.
std::string errno_message(int error);

// A failure reason of the file layer (written in French for the window) as
// a reason in the user's language.
std::string file_reason(const std::string& reason);

}  // namespace pdc::cli
