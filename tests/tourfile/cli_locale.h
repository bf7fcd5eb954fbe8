// SPDX-License-Identifier: MIT
#pragma once
// The companion command's messages in a chosen language, for tests that run
// the command in-process: the catalogues of the build tree (or of a folder
// "locale" beside the test program, where CI copies them for a test run as
// another user) and the locale's LC_MESSAGES, as main() would set them.

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/messages/messages.h"

namespace tour_test {

class MessagesIn {
public:
    explicit MessagesIn(const char* locale) {
        saved_ = std::setlocale(LC_MESSAGES, nullptr);
        if (const char* language = std::getenv("LANGUAGE")) saved_language_ = language;
        ::unsetenv("LANGUAGE");
        std::error_code ec;
        const auto beside =
            std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "locale";
        const std::string dir = !ec && std::filesystem::is_directory(beside, ec)
                                    ? beside.string()
                                    : PARCOURS_LOCALE_DIR;
        bindtextdomain(pdc::cli::kTextDomain, dir.c_str());
        bind_textdomain_codeset(pdc::cli::kTextDomain, "UTF-8");
        ok_ = std::setlocale(LC_MESSAGES, locale) != nullptr;
    }
    MessagesIn(const MessagesIn&) = delete;
    MessagesIn& operator=(const MessagesIn&) = delete;
    ~MessagesIn() {
        std::setlocale(LC_MESSAGES, saved_.c_str());
        if (saved_language_) ::setenv("LANGUAGE", saved_language_->c_str(), 1);
    }
    // The locale exists on this system.
    bool ok() const { return ok_; }

private:
    std::string saved_;
    std::optional<std::string> saved_language_;
    bool ok_ = false;
};

}  // namespace tour_test
