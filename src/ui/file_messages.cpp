// SPDX-License-Identifier: MIT
#include "ui/file_messages.h"

#include <cstdint>

#include "tourfile/utf8.h"

namespace pdc {

namespace {
// Keys come from the file: at most this much of one is shown.
constexpr std::size_t kShownKeyBytes = 40;

// Control characters and ill-formed bytes in a key reach the message as octal escapes, because
// shown_text escapes what it keeps. The limit counts raw bytes, so 40 bytes can become 160
// characters of escapes before the ellipsis is added.
std::string quoted(std::string_view text) {
    return "« " + shown_text(text, kShownKeyBytes) + " »";
}

std::string number(std::uint64_t n) {
    return std::to_string(n);
}

// A count and its noun, singular for 0 and 1 as French has it.
std::string count(std::uint64_t n, const char* singular, const char* plural) {
    return number(n) + " " + (n > 1 ? plural : singular);
}

// The word after the switch answers for a value that matches no case, so the caller gets a usable
// string for whatever the error holds.
const char* type_name(BagType t) {
    switch (t) {
        case BagType::Int16:
            return "entier 16 bits";
        case BagType::Date:
            return "date";
        case BagType::Double:
            return "réel";
        case BagType::Text:
            return "texte";
    }
    return "inconnu";
}

// The position is printed exactly as the error stores it, with no shift between counting from 0
// and from 1.
std::string entry(const FormatError& e) {
    return "entrée " + number(e.entry);
}
}  // namespace

// The fault decides which of the error's other values are read and what they mean: value and limit
// change roles from one case to the next, so check the case before reusing them. Each result is a
// clause with no capital and no final period, because file_error_message sets it after a colon and
// closes the sentence.
std::string format_reason(const FormatError& e) {
    switch (e.fault) {
        case FormatFault::Empty:
            return "le fichier est vide";
        case FormatFault::NotTourFile:
            return "ce n'est pas un fichier de parcours";
        // Here value is what is present and limit what is needed: 5 and 12 give "(5 octets sur
        // 12)".
        case FormatFault::HeaderTruncated:
            return "le fichier est tronqué : son en-tête est incomplet (" +
                   count(e.value, "octet", "octets") + " sur " + number(e.limit) + ")";
        case FormatFault::UnknownVersion:
            return "version " + number(e.value) +
                   " du format de fichier non prise en charge (version " + number(e.limit) +
                   " attendue)";
        case FormatFault::NotByteArray:
            return "le contenu n'est pas un tableau d'octets à une dimension";
        case FormatFault::ImageTooLong:
            return "la longueur annoncée (" + count(e.value, "octet", "octets") +
                   ") dépasse la limite de " + count(e.limit, "octet", "octets");
        // The roles are the reverse of the truncated header's: value is the announced length and
        // limit the bytes present, so 900 and 100 read "900 octets de contenu annoncés, 100
        // présents".
        case FormatFault::ImageTruncated:
            return "le fichier est tronqué : " + count(e.value, "octet", "octets") +
                   " de contenu annoncés, " + count(e.limit, "présent", "présents");
        case FormatFault::NotBag:
            return "le contenu n'est pas un sac de propriétés";
        case FormatFault::BagHeaderTruncated:
            return "l'en-tête du sac de propriétés est tronqué";
        case FormatFault::UnknownBagVersion:
            return "version " + number(e.value) +
                   " du sac de propriétés non prise en charge (version " + number(e.limit) +
                   " attendue)";
        // The limit is the size of the content in bytes, not a highest number of entries.
        case FormatFault::TooManyEntries:
            return count(e.value, "entrée annoncée", "entrées annoncées") + ", plus que les " +
                   count(e.limit, "octet", "octets") + " du contenu ne peuvent en tenir";
        case FormatFault::EntryTruncated:
            return entry(e) + " tronquée";
        case FormatFault::KeyNotUtf8:
            return entry(e) + " : clé qui n'est pas un texte UTF-8 valide";
        case FormatFault::TextNotUtf8:
            return entry(e) + " : texte qui n'est pas en UTF-8 valide";
        case FormatFault::UnknownType:
            return entry(e) + " : type de valeur " + number(e.value) + " inconnu";
        case FormatFault::TrailingBytes:
            return count(e.value, "octet", "octets") + " en trop après la dernière entrée";
        // The value is the number of squares found, not the number lacking: 63 gives "63 entrées"
        // under the key, "au lieu de 64".
        case FormatFault::MissingSquares:
            return "il manque des cases : " + count(e.value, "entrée", "entrées") + " " +
                   quoted(e.key) + " au lieu de 64";
        case FormatFault::ExtraSquare:
            return "l'entrée " + quoted(e.key) + " est en trop (plus de 64 cases)";
        case FormatFault::MissingEntry:
            return "il manque l'entrée " + quoted(e.key);
        case FormatFault::WrongType:
            // The number tells apart entries that share a key, as the 64 squares do. An entry of 0
            // stands for no number and leaves that part out.
            return "l'entrée " + quoted(e.key) + (e.entry ? " n° " + number(e.entry) : "") +
                   " est de type « " + type_name(e.found) + " » au lieu du type « " +
                   type_name(e.wanted) + " »";
        case FormatFault::UnexpectedEntry:
            return "entrée inattendue " + quoted(e.key);
        case FormatFault::TimeNotFinite:
            return "le temps (" + quoted(e.key) + ") n'est pas un nombre fini";
        case FormatFault::ForwardNotCount:
            return "le nombre d'avances (" + quoted(e.key) +
                   ") n'est pas un nombre fini positif ou nul";
        case FormatFault::BackNotCount:
            return "le nombre de reculs (" + quoted(e.key) +
                   ") n'est pas un nombre fini positif ou nul";
        case FormatFault::ObjectiveNotUtf8:
            return "l'objectif (" + quoted(e.key) + ") n'est pas un texte UTF-8 valide";
        case FormatFault::ObjectiveTooLong:
            return "l'objectif est trop long pour un fichier de parcours (" +
                   count(e.value, "octet", "octets") + ", " + number(e.limit) + " au plus)";
    }
    // Reached only when the fault matches no case above.
    return "le contenu du fichier est incorrect";
}

// The error code is first sorted into a cause by system_cause, so this switch holds only wording
// and no system error numbers.
std::string system_reason(int error) {
    switch (system_cause(error)) {
        case SystemCause::Unknown:
            return "le système n'a pas donné de raison";
        case SystemCause::NoSpace:
            return "plus de place sur le disque";
        case SystemCause::Denied:
            return "accès refusé (droits insuffisants)";
        case SystemCause::IsFolder:
            return "c'est un dossier, pas un fichier";
        case SystemCause::NotFound:
            return "le fichier ou son dossier n'existe pas";
        case SystemCause::NotFolder:
            return "un élément du chemin n'est pas un dossier";
        case SystemCause::ReadOnly:
            return "le support est en lecture seule";
        case SystemCause::TooBig:
            return "la taille de fichier permise est dépassée";
        case SystemCause::NameTooLong:
            return "le nom du fichier est trop long";
        case SystemCause::InputOutput:
            return "erreur d'entrée-sortie sur le support";
        case SystemCause::BrokenPipe:
            return "plus rien ne lit à l'autre bout du tube";
        case SystemCause::NotOpen:
            return "le descripteur de fichier n'est pas ouvert";
        case SystemCause::LinkLoop:
            return "trop de liens symboliques dans le chemin";
        case SystemCause::TooManyFiles:
            return "trop de fichiers ouverts";
        case SystemCause::NoMemory:
            return "mémoire insuffisante";
        case SystemCause::Busy:
            return "le fichier est occupé";
        // Leaves the switch instead of returning, to reach the text below that is built from the
        // code itself.
        case SystemCause::Other:
            break;
    }
    // An empty name drops its separating space too, so a nameless code 200 gives "erreur du
    // système (code 200)" with single spaces.
    const std::string name = errno_name(error);
    return "erreur du système " + (name.empty() ? "" : name + " ") + "(code " + number(error) + ")";
}

// Only the member that belongs to the fault is read: the system error code for System, the format
// error for Format, neither for NotRegular.
std::string file_error_reason(const FileError& e) {
    std::string reason;
    switch (e.fault) {
        case FileFault::System:
            reason = system_reason(e.error);
            break;
        case FileFault::NotRegular:
            reason = "ce n'est pas un fichier ordinaire";
            break;
        case FileFault::Format:
            reason = format_reason(e.format);
            break;
    }
    // Added after the reason whatever the fault was, so the user learns in the same sentence that
    // the earlier file is intact.
    if (e.existing_kept) reason += " ; le fichier existant n'a pas été modifié";
    return reason;
}

// Any action other than Read is worded as a save.
std::string file_error_message(const FileError& e) {
    const char* what = e.action == FileAction::Read ? "Impossible d'ouvrir le fichier « "
                                                    : "Impossible d'enregistrer le fichier « ";
    // The final period is added here alone, after the optional note on the existing file; a reason
    // that ended with its own would show two.
    return what + e.path + " » : " + file_error_reason(e) + ".";
}

}  // namespace pdc
