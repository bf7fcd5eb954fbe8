// SPDX-License-Identifier: MIT
// "Parcours du cavalier": the desktop program. It keeps no settings: the
// main window starts from its design. Its one argument, a tour file (which
// the desktop entry hands it when such a file is opened), is opened as
// "Ouvrir" would once the window is up.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <string>
#include <utility>

#include "gui/desktop.h"
#include "gui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parcours du cavalier"));
    // The id of the installed desktop entry, which desktops match windows to.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.parcoursducavalier.Parcours"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/parcours.png")));
    // Style, native squares, French texts and screen-reader descriptions,
    // for the whole application.
    const pdc::Desktop desktop(app);

    pdc::Form1 form;
    form.show();

    const QStringList arguments = QCoreApplication::arguments();
    QTimer open_at_start;
    if (arguments.size() > 1) {
        const std::string name = QFile::encodeName(arguments.at(1)).toStdString();
        open_at_start.setSingleShot(true);
        QObject::connect(&open_at_start, &QTimer::timeout, &form, [&form, name] {
            // "Ouvrir" with the dialog's answer given; then the dialog again.
            auto dialog = std::exchange(form.choose_file, [name](bool) { return name; });
            form.f_open_click();
            form.choose_file = std::move(dialog);
        });
        open_at_start.start(0);
    }
    return QApplication::exec();
}
