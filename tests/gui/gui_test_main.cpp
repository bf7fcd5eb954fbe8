// SPDX-License-Identifier: MIT
// The GUI tests: the main window and the option dialogs, in one program run
// with the offscreen platform and, when available, under Xvfb. Started as
// "--close-during run" (or "replay"), it is instead the window closed in the
// middle of a run or a replay, which ends the process there and then.

#include <QApplication>
#include <cstring>

#include "gui/desktop.h"

int run_main_window_tests(int argc, char** argv);
int run_option_dialogs_tests(int argc, char** argv);
int run_desktop_tests(int argc, char** argv);
int run_working_window_tests(int argc, char** argv);
int close_during(const QString& during);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const pdc::Desktop desktop(app);
    if (argc == 3 && std::strcmp(argv[1], "--close-during") == 0)
        return close_during(QString::fromLocal8Bit(argv[2]));
    int failures = 0;
    failures += run_main_window_tests(argc, argv);
    failures += run_option_dialogs_tests(argc, argv);
    failures += run_working_window_tests(argc, argv);
    failures += run_desktop_tests(argc, argv);
    return failures == 0 ? 0 : 1;
}
