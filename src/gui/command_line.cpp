// SPDX-License-Identifier: MIT
#include "gui/command_line.h"

#include <QProcessEnvironment>

namespace pdc {

// Sorts the start-up arguments into one action and words the lines printed when no window opens.
// The parser walks the list once: help and version return at once, while a refusal is only
// recorded and the walk goes on. Separately, display_asked gathers the platform and displays from
// the environment, then from the arguments, and no_display_line turns that result into one
// explanation. Nothing is kept between calls.
StartArguments parse_start_arguments(const QStringList& arguments) {
    StartArguments start;
    bool options = true;
    for (const QString& a : arguments) {
        if (options && a == QStringLiteral("--")) {
            options = false;
        } else if (options && (a == QStringLiteral("--help") || a == QStringLiteral("-h"))) {
            // A fresh value drops whatever was noted before: "a.pcv b.pcv --help" gives Help, with
            // no file and no message.
            return {StartArguments::Action::Help, {}, {}};
        } else if (options && a == QStringLiteral("--version")) {
            return {StartArguments::Action::Version, {}, {}};
        } else if (start.action == StartArguments::Action::Refuse) {
            // Only --help and --version are still looked for.
        } else if (options && a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
            // Replaces the whole value, so a file already noted is forgotten. The branch above
            // then keeps this first refusal from being overwritten.
            start = {StartArguments::Action::Refuse,
                     {},
                     QStringLiteral("option inconnue « %1 »").arg(a)};
        } else if (start.file) {
            // Tests whether a file was given, not its text: an empty first argument also counts as
            // the one file.
            start = {StartArguments::Action::Refuse,
                     {},
                     QStringLiteral("un seul fichier à la fois (« %1 » est de trop)").arg(a)};
        } else {
            start.file = a;
        }
    }
    return start;
}

QString start_usage() {
    return QStringLiteral(
        "Usage : parcours [FICHIER]\n"
        "Ouvre la fenêtre « Parcours du cavalier ». FICHIER, un parcours enregistré\n"
        "(.pcv), est ouvert au démarrage comme le fait « Ouvrir ».\n"
        "\n"
        "  -h, --help     affiche cette aide et termine\n"
        "      --version  affiche la version et termine\n"
        "\n"
        "Les options de Qt (-platform, -style, -display...) sont aussi acceptées.\n");
}

QString start_version() {
    // PARCOURS_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return QStringLiteral("parcours " PARCOURS_VERSION "\n");
}

DisplayAsked display_asked(const QStringList& arguments) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    DisplayAsked asked{env.value(QStringLiteral("QT_QPA_PLATFORM")),
                       env.value(QStringLiteral("DISPLAY")),
                       env.value(QStringLiteral("WAYLAND_DISPLAY"))};
    // Qt's own options, which win over the environment, as Qt reads them:
    // the value is the next argument.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        // The loop stops one short of the end, so a last "-platform" with no value changes
        // nothing; of repeated options, the last wins.
        const QString& a = arguments[i];
        if (a == QStringLiteral("-platform") || a == QStringLiteral("--platform"))
            asked.platform = arguments[i + 1];
        else if (a == QStringLiteral("-display") || a == QStringLiteral("--display"))
            asked.display = arguments[i + 1];
    }
    return asked;
}

QString no_display_line(const DisplayAsked& asked) {
    // The platform may carry its own options after a colon ("xcb:..."), and
    // a list of platforms to try in turn is separated by semicolons.
    const QString platform =
        asked.platform.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    // Only the first platform listed is judged: "wayland-egl;xcb" counts as Wayland.
    const bool wayland = platform.startsWith(QStringLiteral("wayland"));
    QString why;
    if (!platform.isEmpty() && platform != QStringLiteral("xcb") && !wayland) {
        why = QStringLiteral("plateforme « %1 » indisponible").arg(asked.platform);
    } else if (asked.display.isEmpty() && asked.wayland_display.isEmpty()) {
        why = QStringLiteral("aucun affichage (ni DISPLAY ni WAYLAND_DISPLAY)");
    } else {
        // Reached with at least one display set, though perhaps not the one this platform uses:
        // "wayland" with only DISPLAY=":0" reports WAYLAND_DISPLAY as undefined.
        const QString& name = wayland ? asked.wayland_display : asked.display;
        why = !name.isEmpty() ? QStringLiteral("impossible d'ouvrir l'affichage « %1 »").arg(name)
                              : QStringLiteral("aucun affichage (%1 n'est pas défini)")
                                    .arg(wayland ? QStringLiteral("WAYLAND_DISPLAY")
                                                 : QStringLiteral("DISPLAY"));
    }
    return QStringLiteral("parcours: %1 ; la fenêtre ne peut pas s'ouvrir\n").arg(why);
}

}  // namespace pdc
