// SPDX-License-Identifier: MIT
#include "cli/messages.h"

#include <libintl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/version.h"
#include "tourfile/file_io.h"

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
}  // namespace

// Until this has run, tr() and trn() look in the C library's default folder and will normally
// return the English texts.
void bind_messages() {
    const char* dir = std::getenv("PARCOURS_LOCALEDIR");
    // The null test must come before the look at the first character. A variable set to nothing
    // counts as not set.
    const std::string folder = dir && *dir ? std::string(dir) : installed_locale_dir();
    bindtextdomain(kTextDomain, folder.c_str());
    // Without this, gettext converts translations to the character set of the current locale,
    // while the rest of the program puts its texts together as UTF-8.
    bind_textdomain_codeset(kTextDomain, "UTF-8");
}

// With no catalogue or no entry, dgettext hands back msgid itself, so the result is then the
// English text. The text must be a literal marked for extraction, or one marked with N_, for a
// catalogue to hold it.
std::string tr(const char* msgid) {
    return dgettext(kTextDomain, msgid);
}

// Here n only selects the wording, by the plural rule of the catalogue; the number itself still
// has to be put in with format(). Languages with more than two forms work too, as the catalogue
// and not this code does the choosing.
std::string trn(const char* singular, const char* plural, unsigned long n) {
    return dngettext(kTextDomain, singular, plural, n);
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
            next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

namespace {

// The errno values the file layer names, with the same words in English.
struct ErrnoText {
    int error;
    const char* text;
};
constexpr ErrnoText kErrnoTexts[] = {
    {ENOSPC, N_("no space left on the disk")},
    {EACCES, N_("permission denied")},
    {EPERM, N_("permission denied")},
    {EISDIR, N_("it is a folder, not a file")},
    {ENOENT, N_("no such file or folder")},
    {ENOTDIR, N_("a part of the path is not a folder")},
    {EROFS, N_("the medium is read-only")},
    {EFBIG, N_("the file size limit is exceeded")},
    {ENAMETOOLONG, N_("the file name is too long")},
    {EIO, N_("input/output error on the medium")},
};

// Which errno a reason of the file layer starts with, or 0.
int errno_of(const std::string& reason, std::size_t& length) {
    for (int e = 1; e < 256; ++e) {
        const std::string words = errno_reason(e);
        if (reason.compare(0, words.size(), words) == 0) {
            length = words.size();
            return e;
        }
    }
    return 0;
}

bool starts_with(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string errno_message(int error) {
    for (const ErrnoText& t : kErrnoTexts)
        if (t.error == error) return tr(t.text);
    return format(tr("system error (code %s)"), {std::to_string(error)});
}

std::string file_reason(const std::string& reason) {
    std::size_t length = 0;
    if (const int e = errno_of(reason, length)) {
        std::string out = errno_message(e);
        if (reason.size() > length) out += tr("; the existing file was not changed");
        return out;
    }
    if (starts_with(reason, "ce n'est pas un fichier ordinaire"))
        return tr("it is not a regular file");
    if (starts_with(reason, "ce n'est pas un fichier de parcours")) return tr("not a tour file");
    if (starts_with(reason, "le fichier est vide")) return tr("the file is empty");
    if (starts_with(reason, "le fichier est tronqué")) return tr("the file is truncated");
    // The other reasons tell in detail what is wrong inside a tour: they are
    // kept when the messages are French, and summed up otherwise.
    const char* damaged = N_("the tour in the file is damaged");
    const std::string summary = tr(damaged);
    return summary == damaged ? summary : reason;
}

}  // namespace pdc::cli
