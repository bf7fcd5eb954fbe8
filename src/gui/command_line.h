// SPDX-License-Identifier: MIT
#pragma once
// The desktop program's command line: at most one tour file, opened at
// start-up as "Ouvrir" opens the file chosen in its dialog (the desktop entry
// hands the program the file the user opened), and the two usual questions,
// --help and --version. Qt's own options (-platform, -style...) are not seen
// here: QApplication takes them out first.

#include <QString>
#include <QStringList>
#include <optional>

namespace pdc {

struct StartArguments {
    enum class Action {
        Run,      // open the window, and the file if one is named
        Help,     // print the usage on standard output and end
        Version,  // print the version on standard output and end
        Refuse,   // print the message on standard error, end with 2
    };
    Action action = Action::Run;
    std::optional<QString> file;  // the tour file to open, when one is named
    QString message;              // with Refuse: what is wrong, naming the argument
};

// Reads the arguments that follow the program's name. "--" ends the options;
// "-" alone is a file name. --help or --version anywhere before "--" wins
// over everything else, so that they answer before Qt needs a display.
StartArguments parse_start_arguments(const QStringList& arguments);

// The usage text printed by --help, ending with a new line.
QString start_usage();
// The text printed by --version, ending with a new line.
QString start_version();

// Where the window was to be shown: the platform asked for (-platform or
// QT_QPA_PLATFORM, empty when Qt chooses), the X display (-display or
// DISPLAY) and the Wayland display (WAYLAND_DISPLAY), empty when not set.
struct DisplayAsked {
    QString platform;
    QString display;
    QString wayland_display;
};
// What was asked for, from the program's arguments (before Qt takes its own
// out) and the environment.
DisplayAsked display_asked(const QStringList& arguments);
// The one line, ending with a new line, that tells on standard error that
// the window could not be shown there.
QString no_display_line(const DisplayAsked& asked);

}  // namespace pdc
