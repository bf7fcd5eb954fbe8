// "Parcours du cavalier": the desktop program. It takes no command line of
// its own and keeps no settings: the main window starts from its design.

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "gui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parcours du cavalier"));
    QGuiApplication::setDesktopFileName(QStringLiteral("parcours"));
    // One style everywhere: the controls keep their designed sizes, and
    // Fusion draws them within those sizes on every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/parcours.png")));

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qt_texts;
    if (qt_texts.load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);

    pdc::Form1 form;
    form.show();
    return QApplication::exec();
}
