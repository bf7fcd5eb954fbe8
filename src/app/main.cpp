// SPDX-License-Identifier: MIT
// "Parcours du cavalier": the desktop program. It takes no command line of
// its own and keeps no settings: the main window starts from its design.

#include <QApplication>
#include <QIcon>

#include "gui/desktop.h"
#include "gui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parcours du cavalier"));
    QGuiApplication::setDesktopFileName(QStringLiteral("parcours"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/parcours.png")));
    // Style, native squares, French texts and screen-reader descriptions,
    // for the whole application.
    const pdc::Desktop desktop(app);

    pdc::Form1 form;
    form.show();
    return QApplication::exec();
}
