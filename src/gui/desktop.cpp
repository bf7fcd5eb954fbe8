// SPDX-License-Identifier: MIT
#include "gui/desktop.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>

#include "gui/accessibility.h"

namespace pdc {

QString MissingFrenchTexts::translate(const char* context, const char* source, const char*,
                                      int) const {
    if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    struct Text {
        const char* english;
        const char* french;
    };
    static constexpr Text texts[] = {
        {"Folder", "Dossier"},     {"Drive", "Lecteur"},      {"File", "Fichier"},
        {"%1 File", "Fichier %1"}, {"Shortcut", "Raccourci"}, {"Unknown", "Inconnu"},
    };
    for (const Text& t : texts)
        if (std::strcmp(source, t.english) == 0) return QString::fromUtf8(t.french);
    return {};
}

Desktop::Desktop(QApplication&)
    : qt_texts_(std::make_unique<QTranslator>()),
      missing_texts_(std::make_unique<MissingFrenchTexts>()) {
    // One style everywhere: the controls keep their designed sizes, and
    // Fusion draws them within those sizes on every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The squares and the text boxes get native windows of their own; their
    // neighbours stay as they are (Qt would otherwise make every sibling of a
    // native widget native too, and with them the window's new dialogs).
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);

    // The program speaks French whatever the desktop's language: so do Qt's
    // own dialogs and buttons.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (qt_texts_->load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt_texts_.get());
    // Installed last, so asked first; it answers only what the catalogue lacks.
    QCoreApplication::installTranslator(missing_texts_.get());

    install_accessibility();
}

Desktop::~Desktop() {
    QCoreApplication::removeTranslator(missing_texts_.get());
    QCoreApplication::removeTranslator(qt_texts_.get());
}

}  // namespace pdc
