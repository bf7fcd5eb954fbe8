// SPDX-License-Identifier: MIT
#include "gui/command_line.h"

namespace pdc {

// One pass from left to right. A refusal does not end the loop, because a later --help or
// --version must still replace it.
StartArguments parse_start_arguments(const QStringList& arguments) {
    StartArguments start;
    bool options = true;
    for (const QString& a : arguments) {
        if (options && a == QStringLiteral("--")) {
            // Only the first "--" is swallowed: in "-- --" the second becomes the file name.
            options = false;
        } else if (options && (a == QStringLiteral("--help") || a == QStringLiteral("-h"))) {
            return {StartArguments::Action::Help, {}, {}};
        } else if (options && a == QStringLiteral("--version")) {
            return {StartArguments::Action::Version, {}, {}};
        } else if (start.action == StartArguments::Action::Refuse) {
            // Only --help and --version are still looked for.
        } else if (options && a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
            // Assigning the whole struct also drops a file already taken, and the first refusal
            // stands: "a.pcv -x -y" reports -x.
            start = {StartArguments::Action::Refuse,
                     {},
                     QStringLiteral("option inconnue « %1 »").arg(a)};
        } else if (start.file) {
            start = {StartArguments::Action::Refuse,
                     {},
                     QStringLiteral("un seul fichier à la fois (« %1 » est de trop)").arg(a)};
        } else {
            // An empty argument lands here too and counts as the one file, so a name after it is
            // refused.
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

// PARCOURS_VERSION must be a macro giving a string literal, since it is joined to its neighbours
// at compile time.
QString start_version() {
    return QStringLiteral("parcours " PARCOURS_VERSION "\n");
}

}  // namespace pdc
