// SPDX-License-Identifier: MIT
#include "wording/wording.h"

#include <array>
#include <cstdint>
#include <vector>

#include "tourfile/utf8.h"

namespace pdc::wording {

namespace {

using F = FormatFault;

// The values of a FormatError that a phrase shows: its numbers, its key
// (cut and made safe for a terminal) and the names of its two types.
enum class Field : std::uint8_t { Value, Limit, Entry, Key, Found, Wanted };

// A fault's phrase, the fields it shows in the order of its arguments, and
// the field its plural follows.
struct FaultWords {
    // Both trailing arguments may be left out: a phrase without placeholders shows no field, and
    // the plural follows Value unless the entry says otherwise.
    constexpr FaultWords(FormatFault f, Phrase p, std::initializer_list<Field> shown = {},
                         Field plural_of = Field::Value)
        : fault(f), phrase(p), count(plural_of) {
        // Copies the list into the fixed array and counts it in size. The tables are constexpr, so
        // an entry with more than four fields would write past the array during constant
        // evaluation and stop the build.
        for (const Field field : shown) fields[size++] = field;
    }

    FormatFault fault;
    Phrase phrase;
    // Position k holds the field for placeholder k + 1: with {Value, Limit}, %1$s is the value and
    // %2$s the limit. Four is what the longest entry, kWrongSquareType, needs.
    std::array<Field, 4> fields{};
    std::size_t size = 0;
    // format_reason tells only Limit from the rest: any other field here makes the plural follow
    // the error's value.
    Field count;
};

using enum Field;

// By fault, in the order of FormatFault.
constexpr FaultWords kFormatWords[] = {
    {F::Empty, {N_("the file is empty"), "le fichier est vide"}},
    {F::NotTourFile, {N_("not a tour file"), "ce n'est pas un fichier de parcours"}},
    {F::HeaderTruncated,
     {NP_("the file is truncated: its header is incomplete (%1$s byte of %2$s)",
          "the file is truncated: its header is incomplete (%1$s bytes of %2$s)"),
      "le fichier est tronqué : son en-tête est incomplet (%1$s octet sur %2$s)",
      "le fichier est tronqué : son en-tête est incomplet (%1$s octets sur %2$s)"},
     {Value, Limit}},
    {F::UnknownVersion,
     {N_("file format version %1$s is not supported (version %2$s expected)"),
      "version %1$s du format de fichier non prise en charge (version %2$s attendue)"},
     {Value, Limit}},
    {F::NotByteArray,
     {N_("the content is not a one-dimensional array of bytes"),
      "le contenu n'est pas un tableau d'octets à une dimension"}},
    {F::ImageTooLong,
     {N_("the length given (%1$s bytes) is over the limit of %2$s bytes"),
      "la longueur annoncée (%1$s octets) dépasse la limite de %2$s octets"},
     {Value, Limit}},
    {F::ImageTruncated,
     {NP_("the file is truncated: %1$s bytes of content announced, %2$s there",
          "the file is truncated: %1$s bytes of content announced, %2$s there"),
      "le fichier est tronqué : %1$s octets de contenu annoncés, %2$s présent",
      "le fichier est tronqué : %1$s octets de contenu annoncés, %2$s présents"},
     {Value, Limit},
     Limit},
    {F::NotBag,
     {N_("the content is not a property bag"), "le contenu n'est pas un sac de propriétés"}},
    {F::BagHeaderTruncated,
     {N_("the header of the property bag is truncated"),
      "l'en-tête du sac de propriétés est tronqué"}},
    {F::UnknownBagVersion,
     {N_("property bag version %1$s is not supported (version %2$s expected)"),
      "version %1$s du sac de propriétés non prise en charge (version %2$s attendue)"},
     {Value, Limit}},
    {F::TooManyEntries,
     {NP_("%1$s entry announced, more than the %2$s bytes of the content can hold",
          "%1$s entries announced, more than the %2$s bytes of the content can hold"),
      "%1$s entrée annoncée, plus que les %2$s octets du contenu ne peuvent en tenir",
      "%1$s entrées annoncées, plus que les %2$s octets du contenu ne peuvent en tenir"},
     {Value, Limit}},
    {F::EntryTruncated, {N_("entry %1$s is truncated"), "entrée %1$s tronquée"}, {Entry}},
    {F::KeyNotUtf8,
     {N_("entry %1$s: the key is not valid UTF-8"),
      "entrée %1$s : clé qui n'est pas un texte UTF-8 valide"},
     {Entry}},
    {F::TextNotUtf8,
     {N_("entry %1$s: the text is not valid UTF-8"),
      "entrée %1$s : texte qui n'est pas en UTF-8 valide"},
     {Entry}},
    {F::UnknownType,
     {N_("entry %1$s: unknown value type %2$s"), "entrée %1$s : type de valeur %2$s inconnu"},
     {Entry, Value}},
    {F::TrailingBytes,
     {NP_("%1$s byte too many after the last entry", "%1$s bytes too many after the last entry"),
      "%1$s octet en trop après la dernière entrée",
      "%1$s octets en trop après la dernière entrée"},
     {Value}},
    {F::MissingSquares,
     {NP_("squares are missing: %1$s entry '%2$s' instead of 64",
          "squares are missing: %1$s entries '%2$s' instead of 64"),
      "il manque des cases : %1$s entrée « %2$s » au lieu de 64",
      "il manque des cases : %1$s entrées « %2$s » au lieu de 64"},
     {Value, Key}},
    {F::ExtraSquare,
     {N_("the entry '%1$s' is one too many (more than 64 squares)"),
      "l'entrée « %1$s » est en trop (plus de 64 cases)"},
     {Key}},
    {F::MissingEntry, {N_("the entry '%1$s' is missing"), "il manque l'entrée « %1$s »"}, {Key}},
    // Of the statistics; kWrongSquareType is that of a square.
    {F::WrongType,
     {N_("the entry '%1$s' is of type '%2$s' instead of '%3$s'"),
      "l'entrée « %1$s » est de type « %2$s » au lieu du type « %3$s »"},
     {Key, Found, Wanted}},
    {F::UnexpectedEntry, {N_("unexpected entry '%1$s'"), "entrée inattendue « %1$s »"}, {Key}},
    {F::TimeNotFinite,
     {N_("the time ('%1$s') is not a finite number"),
      "le temps (« %1$s ») n'est pas un nombre fini"},
     {Key}},
    {F::ForwardNotCount,
     {N_("the forward attempts ('%1$s') are not a finite number 0 or more"),
      "le nombre d'avances (« %1$s ») n'est pas un nombre fini positif ou nul"},
     {Key}},
    {F::BackNotCount,
     {N_("the steps back ('%1$s') are not a finite number 0 or more"),
      "le nombre de reculs (« %1$s ») n'est pas un nombre fini positif ou nul"},
     {Key}},
    {F::ObjectiveNotUtf8,
     {N_("the objective ('%1$s') is not valid UTF-8 text"),
      "l'objectif (« %1$s ») n'est pas un texte UTF-8 valide"},
     {Key}},
    {F::ObjectiveTooLong,
     {NP_("the objective is too long for a tour file (%1$s byte, at most %2$s)",
          "the objective is too long for a tour file (%1$s bytes, at most %2$s)"),
      "l'objectif est trop long pour un fichier de parcours (%1$s octet, %2$s au plus)",
      "l'objectif est trop long pour un fichier de parcours (%1$s octets, %2$s au plus)"},
     {Value, Limit}},
};

// words_of uses the fault's number as an index into kFormatWords, so an entry out of place would
// give one fault the words of another. This check runs at compile time and turns such a slip into
// a build error.
constexpr bool in_fault_order() {
    for (std::size_t i = 0; i < std::size(kFormatWords); ++i)
        if (static_cast<std::size_t>(kFormatWords[i].fault) != i) return false;
    // The loop alone would accept a table cut short at its end, so the size is checked too. It is
    // measured against ObjectiveTooLong, which must stay the last fault: one added after it would
    // pass unnoticed here, and words_of would find no words for it.
    return std::size(kFormatWords) == static_cast<std::size_t>(F::ObjectiveTooLong) + 1;
}
static_assert(in_fault_order(), "one entry per FormatFault, in its order");

// The same fault as the WrongType entry of the table, with the entry's number added, because the
// squares share one key and the key alone would not tell which is meant. It stands apart because
// the table has room for one entry per fault; words_of chooses between the two.
constexpr FaultWords kWrongSquareType{
    F::WrongType,
    {N_("the entry '%1$s' number %2$s is of type '%3$s' instead of '%4$s'"),
     "l'entrée « %1$s » n° %2$s est de type « %3$s » au lieu du type « %4$s »"},
    {Key, Entry, Found, Wanted}};

// A fault outside FormatFault, as a value read from elsewhere could hold.
constexpr Phrase kWrongContent{N_("the content of the file is wrong"),
                               "le contenu du fichier est incorrect"};

// By BagType, from Int16 (1) on.
constexpr Phrase kTypeNames[] = {
    {N_("16-bit integer"), "entier 16 bits"},
    {N_("date"), "date"},
    {N_("float"), "réel"},
    {N_("text"), "texte"},
};
// There is no slot for 0, so the number of names equals the value of the last type, Text, which is
// 4. A type added after Text needs its name here and this line moved on to it; until then
// type_name calls it unknown.
static_assert(std::size(kTypeNames) == static_cast<std::size_t>(BagType::Text));
constexpr Phrase kUnknownType{N_("unknown type"), "type inconnu"};

// By SystemCause, in its order, up to Other.
constexpr Phrase kSystemCauses[] = {
    {N_("the system gave no reason"), "le système n'a pas donné de raison"},
    {N_("no space left on the disk"), "plus de place sur le disque"},
    {N_("permission denied"), "accès refusé (droits insuffisants)"},
    {N_("it is a folder, not a file"), "c'est un dossier, pas un fichier"},
    {N_("no such file or folder"), "le fichier ou son dossier n'existe pas"},
    {N_("a part of the path is not a folder"), "un élément du chemin n'est pas un dossier"},
    {N_("the medium is read-only"), "le support est en lecture seule"},
    {N_("the file size limit is exceeded"), "la taille de fichier permise est dépassée"},
    {N_("the file name is too long"), "le nom du fichier est trop long"},
    {N_("input/output error on the medium"), "erreur d'entrée-sortie sur le support"},
    {N_("nothing reads the other end of the pipe"), "plus rien ne lit à l'autre bout du tube"},
    {N_("it is not open (closed file descriptor)"), "le descripteur de fichier n'est pas ouvert"},
    {N_("too many symbolic links in the path"), "trop de liens symboliques dans le chemin"},
    {N_("too many open files"), "trop de fichiers ouverts"},
    {N_("not enough memory"), "mémoire insuffisante"},
    {N_("the file is busy"), "le fichier est occupé"},
};
// Other has no phrase of its own: its value is the size of the table, 16, and system_reason takes
// an index that high as the sign to show the error's number instead.
static_assert(std::size(kSystemCauses) == static_cast<std::size_t>(SystemCause::Other));
// Any other errno, by its name when it has one.
constexpr Phrase kNamedSystemError{N_("system error %1$s (code %2$s)"),
                                   "erreur du système %1$s (code %2$s)"};
// Used when errno_name has nothing for the number, so its single placeholder is the code.
constexpr Phrase kSystemError{N_("system error (code %1$s)"), "erreur du système (code %1$s)"};

constexpr Phrase kNotRegular{N_("it is not a regular file"), "ce n'est pas un fichier ordinaire"};
// Added straight after a finished reason, hence the separator at its start; the French one has a
// space before the semicolon, as French typography asks.
constexpr Phrase kExistingKept{N_("; the existing file was not changed"),
                               " ; le fichier existant n'a pas été modifié"};

// The window's way of saying phrases: French, with the plural above 1, as
// the French catalogue has it.
class French final : public Language {
public:
    // In French 0 and 1 both take the singular, so the test is n > 1 and not n != 1: 0 gives "0
    // octet", 2 gives "2 octets". A phrase without a plural form gives the same text whatever n
    // is.
    std::string say(const Phrase& phrase, unsigned long n) const override {
        return phrase.french_plural && n > 1 ? phrase.french_plural : phrase.french;
    }
};

// The type can come from a file's content, so any number is accepted. 1 gives kTypeNames[0], the
// 16-bit integer, and 4 gives the text type; 0 or 5 and up give the unknown type. Testing n >= 1
// first also keeps n - 1 from wrapping round to a huge index.
std::string type_name(BagType t, const Language& language) {
    const auto n = static_cast<std::size_t>(t);
    return language.say(n >= 1 && n <= std::size(kTypeNames) ? kTypeNames[n - 1] : kUnknownType);
}

// Turns one field into the text put in its placeholder. Numbers are written in plain decimal
// without grouping, and type names are in the language of the sentence around them, which is why
// the language is passed down.
std::string field_text(const FormatError& e, Field field, const Language& language) {
    switch (field) {
        case Value:
            return std::to_string(e.value);
        case Limit:
            return std::to_string(e.limit);
        case Entry:
            return std::to_string(e.entry);
        case Key:
            // The key may hold whatever bytes the file had, so it goes through shown_text and is
            // never placed in a message raw.
            return shown_text(e.key, kShownKeyBytes);
        case Found:
            return type_name(e.found, language);
        case Wanted:
            return type_name(e.wanted, language);
    }
    // Reached only with a value outside the enum. The switch has no default, so that a compiler
    // can warn when a new Field is not handled.
    return {};
}

// Finds the words for an error, or null when its fault lies outside the table; the caller must
// test for null. The result points into constant tables and stays valid for the whole program.
const FaultWords* words_of(const FormatError& e) {
    // An entry number other than 0 marks a wrong type found on a square. With 0 there is no number
    // to show, and the table's entry, which names only the key, is used.
    if (e.fault == F::WrongType && e.entry != 0) return &kWrongSquareType;
    const auto n = static_cast<std::size_t>(e.fault);
    return n < std::size(kFormatWords) ? &kFormatWords[n] : nullptr;
}

}  // namespace

const Language& french() {
    // Built on the first call, once even if several threads make it together, and kept to the end
    // of the program, so callers may hold on to the reference.
    static const French language;
    return language;
}

// Fills a pattern's numbered placeholders in a single pass: "%1$s octets sur %2$s" with "3" and
// "12" gives "3 octets sur 12". Numbers rather than positions let a translation change the order
// of the arguments or use one twice. Inserted text is not scanned again, so a key that itself
// contains "%1$s" is shown as it is.
std::string format(std::string_view pattern, std::span<const std::string> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Tested before the placeholder, so that "%%1$s" gives the literal text "%1$s" and no
        // argument. The extra step skips the second percent sign.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // "%N$s" with N from 1 to 9.
        if (pattern[i] == '%' && i + 3 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9' && pattern[i + 2] == '$' && pattern[i + 3] == 's') {
            // From the digit to an index that starts at 0: '1' gives 0, '9' gives 8.
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A number beyond the arguments is not an error: with one argument, "%2$s" falls
            // through to the plain copy below and stays visible in the message.
            if (n < args.size()) {
                out += args[n];
                // Three here and one from the loop pass over the four characters of the
                // placeholder.
                i += 3;
                continue;
            }
        }
        // Ordinary characters, and also a percent sign that starts nothing known, including one at
        // the very end of the pattern.
        out += pattern[i];
    }
    return out;
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    // The views are copied into strings that live as long as the call, so arguments may be
    // temporaries, such as the results of std::to_string in system_reason.
    const std::vector<std::string> texts(args.begin(), args.end());
    return format(pattern, std::span<const std::string>(texts));
}

namespace {
// The reason for an errno value.
std::string system_reason(int error, const Language& language) {
    // Goes from the clearest wording to the barest: a sentence for a known cause, else the error's
    // name with its code, else the code alone. A nameless 9999 reads in French "erreur du système
    // (code 9999)".
    const auto cause = static_cast<std::size_t>(system_cause(error));
    if (cause < std::size(kSystemCauses)) return language.say(kSystemCauses[cause]);
    const std::string name = errno_name(error);
    if (name.empty()) return format(language.say(kSystemError), {std::to_string(error)});
    return format(language.say(kNamedSystemError), {name, std::to_string(error)});
}
}  // namespace

// The sentence for a format error: words_of picks the words, field_text supplies the values, the
// language chooses singular or plural, and format puts the values in. The phrase is translated
// before it is filled in, since a catalogue can only know the pattern.
std::string format_reason(const FormatError& e, const Language& language) {
    const FaultWords* words = words_of(e);
    // This phrase has no placeholder, so the error's values, which cannot be interpreted without a
    // known fault, are left out.
    if (!words) return language.say(kWrongContent);
    std::vector<std::string> args;
    // Only the first size slots are real; the rest of the array holds default fields that must not
    // reach the arguments.
    for (std::size_t i = 0; i < words->size; ++i)
        args.push_back(field_text(e, words->fields[i], language));
    // The number the plural agrees with is not always the first one shown. For ImageTruncated with
    // value 100 and limit 1 it is the limit, so the French ends in "1 présent"; for
    // HeaderTruncated with value 1 and limit 8 it is the value, so it reads "1 octet sur 8".
    const std::uint64_t n = words->count == Limit ? e.limit : e.value;
    return format(language.say(words->phrase, static_cast<unsigned long>(n)), args);
}

std::string file_error_reason(const FileError& e, const Language& language) {
    // Each fault fills this in from its own part of the error: e.error counts only for System and
    // e.format only for Format. A fault value outside the enum leaves it empty.
    std::string reason;
    switch (e.fault) {
        case FileFault::System:
            reason = system_reason(e.error, language);
            break;
        case FileFault::NotRegular:
            reason = language.say(kNotRegular);
            break;
        case FileFault::Format:
            reason = format_reason(e.format, language);
            break;
    }
    // Independent of the kind of fault, so it can follow any of the reasons above: "plus de place
    // sur le disque ; le fichier existant n'a pas été modifié".
    if (e.existing_kept) reason += language.say(kExistingKept);
    return reason;
}

// Gathers the phrases of this file in one list, whichever table or constant holds them. Nothing
// ties the list to the constants: a phrase added outside the three tables has to be added by hand
// below, or callers will not see it.
std::span<const Phrase> every_phrase() {
    // The list is built by the first call only and never changes afterwards, so the span returned
    // stays valid until the program ends.
    static const std::vector<Phrase> phrases = [] {
        std::vector<Phrase> all;
        for (const FaultWords& w : kFormatWords) all.push_back(w.phrase);
        // Not part of kFormatWords, so the loop above does not reach it.
        all.push_back(kWrongSquareType.phrase);
        all.push_back(kWrongContent);
        all.insert(all.end(), std::begin(kTypeNames), std::end(kTypeNames));
        all.push_back(kUnknownType);
        all.insert(all.end(), std::begin(kSystemCauses), std::end(kSystemCauses));
        all.push_back(kNamedSystemError);
        all.push_back(kSystemError);
        all.push_back(kNotRegular);
        all.push_back(kExistingKept);
        return all;
    }();
    // The vector becomes a read-only span, so callers can walk the list but not alter it.
    return phrases;
}

}  // namespace pdc::wording
