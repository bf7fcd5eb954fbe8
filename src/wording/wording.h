// SPDX-License-Identifier: MIT
#pragma once
// The words of a tour file that could not be read or written, written once
// for both languages of the project: each phrase holds its English message,
// which the companion command translates through its gettext catalogue (the
// English is the catalogue's key), and the French sentence the window shows.
// The reasons are put together from the error's values here only; a
// Language says each phrase, so that the window and the command cannot word
// one fault two ways. The catalogue's French translations are held to these
// sentences by a test.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "tourfile/tour_error.h"

// Marks an English message for the catalogue; it is translated where it is
// said. NP_ marks one with a plural, as its two forms.
#define N_(text) text
#define NP_(singular, plural) singular, plural

namespace pdc::wording {

struct Phrase {
    constexpr Phrase(const char* english_text, const char* french_text)
        : english(english_text), french(french_text) {}
    // A phrase whose words follow a number: its singular and plural forms in
    // each language.
    constexpr Phrase(const char* english_singular, const char* english_plural_form,
                     const char* french_singular, const char* french_plural_form)
        : english(english_singular),
          english_plural(english_plural_form),
          french(french_singular),
          french_plural(french_plural_form) {}

    const char* english;
    const char* english_plural = nullptr;  // none: the words follow no number
    const char* french;
    const char* french_plural = nullptr;
};

// A way of saying phrases: the window's French, or the command's catalogue.
class Language {
public:
    virtual ~Language() = default;
    // The phrase's words, in the form for the number n when it has a plural.
    virtual std::string say(const Phrase& phrase, unsigned long n) const = 0;
    std::string say(const Phrase& phrase) const { return say(phrase, 1); }
};

// The window's language: each phrase's French sentence, plural above 1.
const Language& french();

// Keys come from the file: at most this much of one is shown.
inline constexpr std::size_t kShownKeyBytes = 40;

// A message with its numbered arguments ("%1$s" to "%9$s", as printf and
// gettext know them) replaced by the given texts, so that a translation may
// put them in another order; "%%" is a percent sign.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);
std::string format(std::string_view pattern, std::span<const std::string> args);

// What is wrong with the bytes of a tour file or with a record to save.
std::string format_reason(const FormatError& e, const Language& language);
// Why a read or a save failed, with whether the file there was kept.
std::string file_error_reason(const FileError& e, const Language& language);

// Every phrase above, for the checks that hold a catalogue to them.
std::span<const Phrase> every_phrase();

}  // namespace pdc::wording
