// SPDX-License-Identifier: MIT
// "Parcours du cavalier": the desktop program. It keeps no settings: the main
// window starts from its design. A tour file named on the command line is
// opened once the window shows, as "Ouvrir" would open it. Without a display
// it says so in one line and ends with 1, rather than in Qt's abort.

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "gui/command_line.h"
#include "gui/desktop.h"
#include "gui/form1.h"

namespace {

int answer(const pdc::StartArguments& start) {
    using Action = pdc::StartArguments::Action;
    const bool refused = start.action == Action::Refuse;
    const QString text =
        refused ? QStringLiteral("parcours: %1 ; voir « parcours --help »\n").arg(start.message)
        : start.action == Action::Version ? pdc::start_version()
                                          : pdc::start_usage();
    std::FILE* out = refused ? stderr : stdout;
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     out) == static_cast<std::size_t>(bytes.size()) &&
                         std::fflush(out) == 0;
    return refused ? 2 : (written ? 0 : 1);
}

// What Qt says while QApplication opens the display, held back until it has
// opened: a display that cannot be opened ends in a fatal message, for which
// the program writes its own line instead of Qt's and ends with 1.
class HeldMessages {
public:
    explicit HeldMessages(QString no_display) {
        no_display_ = std::move(no_display);
        previous_ = qInstallMessageHandler(&HeldMessages::hold);
    }
    // The display is open: what was held is said after all.
    ~HeldMessages() {
        qInstallMessageHandler(previous_);
        for (const Held& m : held_) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category);
            if (previous_)
                previous_(m.type, context, m.text);
            else
                std::fprintf(stderr, "%s\n", qPrintable(m.text));
        }
        held_.clear();
    }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

private:
    struct Held {
        QtMsgType type;
        const char* category;  // Qt's categories are names that live on
        QString text;
    };
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            const QByteArray line = no_display_.toLocal8Bit();
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
            std::fflush(stderr);
            std::_Exit(1);
        }
        held_.push_back({type, context.category, text});
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline QString no_display_;
    static inline std::vector<Held> held_;
};

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer without a display; Qt's own options are
    // taken out by QApplication before the rest is read.
    QStringList raw;
    for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    if (const pdc::StartArguments early = pdc::parse_start_arguments(raw);
        early.action == pdc::StartArguments::Action::Help ||
        early.action == pdc::StartArguments::Action::Version)
        return answer(early);

    std::optional<HeldMessages> held(std::in_place, pdc::no_display_line(pdc::display_asked(raw)));
    QApplication app(argc, argv);
    held.reset();
    const pdc::StartArguments start = pdc::parse_start_arguments(QApplication::arguments().mid(1));
    if (start.action != pdc::StartArguments::Action::Run) return answer(start);

    QApplication::setApplicationName(QStringLiteral("Parcours du cavalier"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.parcoursducavalier.Parcours"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/parcours.png")));
    // Style, native squares, French texts and screen-reader descriptions,
    // for the whole application.
    const pdc::Desktop desktop(app);

    pdc::Form1 form;
    form.show();
    // The file is opened from the event loop, so that the window is on the
    // screen for the replay and a message box has its owner shown.
    QTimer opener;
    opener.setSingleShot(true);
    if (start.file) {
        QObject::connect(&opener, &QTimer::timeout, &form,
                         [&form, name = *start.file] { form.openFile(name); });
        opener.start(0);
    }
    return QApplication::exec();
}
