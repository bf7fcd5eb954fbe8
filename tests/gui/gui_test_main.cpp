// SPDX-License-Identifier: MIT
// The GUI tests: the main window and the option dialogs, in one program run
// with the offscreen platform and, when available, under Xvfb.

#include <QApplication>

#include "gui/desktop.h"

int run_main_window_tests(int argc, char** argv);
int run_option_dialogs_tests(int argc, char** argv);
int run_desktop_tests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const pdc::Desktop desktop(app);
    int failures = 0;
    failures += run_main_window_tests(argc, argv);
    failures += run_option_dialogs_tests(argc, argv);
    failures += run_desktop_tests(argc, argv);
    return failures == 0 ? 0 : 1;
}
