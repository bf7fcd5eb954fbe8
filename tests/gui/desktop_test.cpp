// SPDX-License-Identifier: MIT
// The window on a French desktop: the same numbers in every locale, a window
// that stays alive while a replay pauses and drops the input given meanwhile
// (also a screen reader's), that its close box ends at once in the middle of
// a run or a replay, the names a screen reader reads, and Qt's own texts in
// French.

#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <locale>

#include "gui/command_line.h"
#include "gui_support.h"

using namespace pdc;
using pdc::test::click;
using pdc::test::HeadlessRun;
using pdc::test::part;
using pdc::test::selected;
using pdc::test::Window;

namespace {

// The C library's and the C++ global locale set as a desktop's LANG sets
// them, and both put back when the scope ends.
class LocaleScope {
public:
    explicit LocaleScope(const char* name)
        : saved_c_(std::setlocale(LC_ALL, nullptr)), ok_(std::setlocale(LC_ALL, name) != nullptr) {
        if (ok_) std::locale::global(std::locale(name));
    }
    ~LocaleScope() {
        std::setlocale(LC_ALL, saved_c_.c_str());
        std::locale::global(saved_cpp_);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
    bool ok() const { return ok_; }

private:
    std::string saved_c_;
    std::locale saved_cpp_;
    bool ok_;
};

// A press and a release of the left button at pos in window, as the window
// system delivers them (to the window, not to a widget).
void click_window_at(QWindow* window, QPoint pos) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(pos), window->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }
}

// A screen reader's action (press, toggle) on a control.
void act_as_screen_reader(QObject* o, const QString& action) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(o);
    QVERIFY(face && face->actionInterface());
    QVERIFY2(face->actionInterface()->actionNames().contains(action), qPrintable(action));
    face->actionInterface()->doAction(action);
}

bool busy_to_screen_readers(QObject* window) {
    return QAccessible::queryAccessibleInterface(window)->state().busy;
}

bool wait_cursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

QString accessible(QObject* o, QAccessible::Text t = QAccessible::Name) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(o);
    return face ? face->text(t) : QStringLiteral("<none>");
}

QAccessible::Role role_of(QObject* o) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(o);
    return face ? face->role() : QAccessible::NoRole;
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void sameRunInEveryLocale_data();
    void sameRunInEveryLocale();
    void inputDuringAReplayIsDropped();
    void screenReaderNames_data();
    void screenReaderNames();
    void squaresReadTheirCoordinateAndStep();
    void listsReadASelectionMadeWithoutTheirCursor();
    void grabbedTextBoxIsStillRefreshed();
    void sliderReleasedOutsideIsNoClick();
    void fileDialogTextsInFrench();
    void commandLine_data();
    void commandLine();
    // The tests that start processes come last: under ThreadSanitizer this
    // process can start no thread once it has started another (Qt starts it
    // with vfork), and every window starts the search's helper threads.
    void closingEndsTheProgramAtOnce_data();
    void closingEndsTheProgramAtOnce();
    void programAnswersItsCommandLine_data();
    void programAnswersItsCommandLine();
    void manPageNamesEveryOptionOfTheHelp();
};

void DesktopTest::sameRunInEveryLocale_data() {
    QTest::addColumn<QString>("locale");
    for (const char* name : {"C", "fr_FR.UTF-8", "de_DE.UTF-8"}) QTest::newRow(name) << name;
}

void DesktopTest::sameRunInEveryLocale() {
    QFETCH(QString, locale);
    // From c1, "13.5" reads 13.5 and rounds to 14, halves to even.
    const HeadlessRun expected(2, "13.5", true);
    const LocaleScope scope(locale.toUtf8().constData());
    if (!scope.ok()) QSKIP("locale not installed (tools/setup.sh generates it)");
    Window w;
    w.typeTarget("13.5");
    click(&w.square(2));
    click(w.button("Command1"));
    QCOMPARE(w.edit("Text1")->text(), QStringLiteral("14"));
    QCOMPARE(w.edit("Text3")->text().toStdString(), expected.form.text(TextBox::Forward));
    QCOMPARE(w.edit("Text4")->text().toStdString(), expected.form.text(TextBox::Back));
    QCOMPARE(w.captions(), expected.captions());
    // "Progression" shows the target as it rounds.
    w.form.pause = [](int) {};
    click(w.button("progress"));
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("14"));
}

void DesktopTest::inputDuringAReplayIsDropped() {
    Window w;
    w.action("f_affich")->trigger();  // the display options, open beside the window
    OptAffDlg* options = w.form.optAffDlg();
    auto* slider = part<SpeedSlider>(options, "Slider1");
    click(w.button("Command1"));  // a1 to 55, live display
    const QStringList tour = w.captions();
    // The pause the program really makes, short enough for a test.
    w.form.pause = [&w](int ms) { w.form.stayAlive().pause(ms); };
    w.form.logic().set_delay_ms(5);

    bool busy = false;
    bool enabled = false;
    int quits = -1;
    // Near the end of the replay, so that input kept for later, or the
    // delayed click of a screen reader's press, would act once it is over.
    int pauses = 0;
    const auto act = [&] {
        busy = w.form.busy() && wait_cursor() && busy_to_screen_readers(&w.form);
        // The controls keep their look.
        enabled = w.button("reset")->isEnabled() && w.edit("Text2")->isEnabled();
        // Clicks on squares, as the window system delivers them and on the
        // widget itself; keys typed into "Objectif"; "Reset"; the options.
        SquareLabel& h8 = w.square(63);
        click_window_at(w.form.windowHandle(), h8.mapTo(&w.form, h8.rect().center()));
        click(&w.square(62));
        QTest::keyClicks(w.edit("Text2"), QStringLiteral("407"));
        click(w.button("reset"));
        click(part<WrapCheckBox>(options, "degrade"));
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, slider->handleCentre(0));
        // A screen reader's press and toggles.
        act_as_screen_reader(w.button("reset"), QAccessibleActionInterface::pressAction());
        act_as_screen_reader(w.check1(), QAccessibleActionInterface::toggleAction());
        act_as_screen_reader(part<WrapCheckBox>(options, "degrade"),
                             QAccessibleActionInterface::toggleAction());
        act_as_screen_reader(part<QPushButton>(options, "CancelButton"),
                             QAccessibleActionInterface::pressAction());
        // "&Quitter", as a screen reader's press on the menu item triggers
        // it, is dropped; the window manager's close request is no input: it
        // ends the program at once.
        w.action("f_quit")->trigger();
        QCloseEvent close;
        QCoreApplication::sendEvent(w.form.windowHandle(), &close);
        quits = w.quits;
    };
    w.form.pause = [&](int ms) {
        if (++pauses == 60) QTimer::singleShot(0, &w.form, act);
        w.form.stayAlive().pause(ms);
    };

    QElapsedTimer clock;
    clock.start();
    click(w.button("progress"));
    const qint64 took = clock.elapsed();
    QTest::qWait(300);  // past a press's delayed click and anything posted

    QVERIFY(busy);
    QVERIFY(enabled);
    QCOMPARE(quits, 1);
    // The replay is unchanged: 64 pauses of their full length, the board,
    // the lists and the target as it left them; the options as they were.
    QVERIFY2(took >= 64 * 5, qPrintable(QString::number(took)));
    QCOMPARE(w.captions(), tour);
    QCOMPARE(w.square(0).backColour(), rgb(0, 55, 0));
    QCOMPARE(selected(w.list("init_colonne")), QStringLiteral("A"));
    QCOMPARE(selected(w.list("init_ligne")), QStringLiteral("1"));
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("55"));
    QCOMPARE(w.form.ops().text(TextBox::Target), std::string("55"));
    QVERIFY(w.check1()->isChecked());
    QVERIFY(part<WrapCheckBox>(options, "degrade")->isChecked());
    QVERIFY(options->isVisible());
    QCOMPARE(slider->value(), 5);
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(1));
    QCOMPARE(w.form.logic().state().delay_ms, 5);
    // Busy no more.
    QVERIFY(!w.form.busy() && !wait_cursor() && !busy_to_screen_readers(&w.form));

    // Once the replay is over the window and its options take input again.
    click(&w.square(63));
    QCOMPARE(selected(w.list("init_colonne")), QStringLiteral("H"));
    click(part<WrapCheckBox>(options, "degrade"));
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(0));
    act_as_screen_reader(w.check1(), QAccessibleActionInterface::toggleAction());
    QVERIFY(!w.check1()->isChecked());
}

void DesktopTest::closingEndsTheProgramAtOnce_data() {
    QTest::addColumn<QString>("during");
    QTest::newRow("a run") << "run";
    QTest::newRow("a replay") << "replay";
}

void DesktopTest::closingEndsTheProgramAtOnce() {
    QFETCH(QString, during);
    // The window as the program makes it, in a process of its own.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--close-during"), during});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             QStringLiteral("closing while it works\n"));
    QCOMPARE(child.exitCode(), 0);
}

void DesktopTest::screenReaderNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<int>("role");
    const int text = QAccessible::EditableText;
    const char* boxes[][2] = {{"Text1", "indice max"},
                              {"Text2", "Objectif"},
                              {"Text3", "avance"},
                              {"Text4", "recule"},
                              {"temps", "temps"}};
    for (const auto& b : boxes) QTest::newRow(b[0]) << b[0] << b[1] << text;
    QTest::newRow("Check1") << "Check1"
                            << "affichage TR" << int(QAccessible::CheckBox);
    QTest::newRow("init_colonne") << "init_colonne"
                                  << "Case de départ : indice de colonne" << int(QAccessible::List);
    QTest::newRow("init_ligne") << "init_ligne"
                                << "Case de départ : indice de ligne" << int(QAccessible::List);
    QTest::newRow("Command1") << "Command1"
                              << "Begin simulation" << int(QAccessible::Button);
    QTest::newRow("progress") << "progress"
                              << "Progression" << int(QAccessible::Button);
}

void DesktopTest::screenReaderNames() {
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QFETCH(int, role);
    Window w;
    QWidget* control = part(w.form.centralWidget(), name.toUtf8().constData());
    QCOMPARE(accessible(control), spoken);
    QCOMPARE(int(role_of(control)), role);
    // The label that names a box is its label for a screen reader as well.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    const auto labels = face->relations(QAccessible::Label);
    if (role == QAccessible::EditableText) {
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), spoken);
    }
}

void DesktopTest::squaresReadTheirCoordinateAndStep() {
    Window w;
    struct Case {
        int square;
        const char* before;
    };
    for (const Case c : {Case{0, "a1"}, Case{10, "c2"}, Case{63, "h8"}}) {
        SquareLabel& s = w.square(c.square);
        QCOMPARE(int(role_of(&s)), int(QAccessible::StaticText));
        QCOMPARE(accessible(&s), QString::fromUtf8(c.before));
    }
    w.form.ops().setCaption(10, "17");
    w.form.ops().refreshSquare(10);
    QCOMPARE(accessible(&w.square(10)), QStringLiteral("c2 : 17"));
    QCOMPARE(accessible(&w.square(10), QAccessible::Value), QStringLiteral("17"));
}

void DesktopTest::listsReadASelectionMadeWithoutTheirCursor() {
    // A screen reader selects an item without moving the list's cursor.
    Window w;
    w.list("init_colonne")->item(2)->setSelected(true);
    w.list("init_ligne")->item(0)->setSelected(true);
    QCOMPARE(w.form.ops().listIndex(ListBox::StartColumn), 2);
    QCOMPARE(w.form.ops().listIndex(ListBox::StartRow), 0);
    w.typeTarget("5");
    click(w.button("Command1"));
    QCOMPARE(w.square(2).caption(), std::string("1"));
}

void DesktopTest::grabbedTextBoxIsStillRefreshed() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto* box = part<TextBoxEdit>(w.form.centralWidget(), "Text3");
    QTRY_VERIFY(!box->unpainted());
    w.form.ops().setText(TextBox::Forward, "4242");
    // A picture taken of the box is not the box painted on the screen.
    (void)box->grab();
    QVERIFY(box->unpainted());
    w.form.ops().refreshText(TextBox::Forward);
    QVERIFY(!box->unpainted());
}

void DesktopTest::sliderReleasedOutsideIsNoClick() {
    Window w;
    w.action("f_affich")->trigger();
    OptAffDlg* dialog = w.form.optAffDlg();
    QVERIFY(dialog);
    auto* slider = part<SpeedSlider>(dialog, "Slider1");
    const QPoint handle = slider->handleCentre(slider->value());
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier,
                        QPoint(handle.x(), slider->height() + 40));
    QCOMPARE(w.form.logic().state().delay_ms, 300);
    // Pressed and released on it: a click.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, slider->handleCentre(2));
    QCOMPARE(w.form.logic().state().delay_ms, 1200);
}

void DesktopTest::fileDialogTextsInFrench() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The type column of Qt's file dialog.
    QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("Dossier"));
    // What Qt's own catalogue translates stays its own.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Ouvrir"));
}

void DesktopTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");  // "<none>" when no file is to be opened
    QTest::addColumn<QString>("message");
    using A = StartArguments::Action;
    const QString none = QStringLiteral("<none>");
    QTest::newRow("nothing") << QStringList{} << int(A::Run) << none << QString();
    // What the desktop entry passes (%f).
    QTest::newRow("a file") << QStringList{"/tmp/t.pcv"} << int(A::Run) << "/tmp/t.pcv"
                            << QString();
    QTest::newRow("after --") << QStringList{"--", "-x.pcv"} << int(A::Run) << "-x.pcv"
                              << QString();
    QTest::newRow("- is a name") << QStringList{"-"} << int(A::Run) << "-" << QString();
    QTest::newRow("empty name") << QStringList{""} << int(A::Run) << "" << QString();
    QTest::newRow("--help") << QStringList{"a.pcv", "-h"} << int(A::Help) << none << QString();
    QTest::newRow("--version after a fault")
        << QStringList{"--bogus", "a", "b", "--version"} << int(A::Version) << none << QString();
    QTest::newRow("--help as a name")
        << QStringList{"--", "--help"} << int(A::Run) << "--help" << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus", "a.pcv"} << int(A::Refuse) << none
                                    << QStringLiteral("option inconnue « --bogus »");
    QTest::newRow("two files") << QStringList{"a.pcv", "b.pcv"} << int(A::Refuse) << none
                               << QStringLiteral(
                                      "un seul fichier à la fois (« b.pcv » est de trop)");
}

void DesktopTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const StartArguments start = parse_start_arguments(arguments);
    QCOMPARE(int(start.action), action);
    QCOMPARE(start.file.value_or(QStringLiteral("<none>")), file);
    QCOMPARE(start.message, message);
}

void DesktopTest::programAnswersItsCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");  // set, with no display named otherwise
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << QStringList{} << 0 << start_usage()
                            << QString();
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{} << 0 << start_version()
                               << QString();
    // Qt's own options are no fault; the window does not open.
    QTest::newRow("unknown option")
        << QStringList{"-platform", "offscreen", "--bogus"} << QStringList{} << 2 << QString()
        << QStringLiteral("parcours: option inconnue « --bogus » ; voir « parcours --help »\n");
    // The window with nowhere to show: one line of its own, not Qt's abort.
    QTest::newRow("no display")
        << QStringList{} << QStringList{} << 1 << QString()
        << QStringLiteral(
               "parcours: aucun affichage (ni DISPLAY ni WAYLAND_DISPLAY) ; la "
               "fenêtre ne peut pas s'ouvrir\n");
    QTest::newRow("a display that cannot be opened")
        << QStringList{"a.pcv"} << QStringList{"DISPLAY=:9876"} << 1 << QString()
        << QStringLiteral(
               "parcours: impossible d'ouvrir l'affichage « :9876 » ; la fenêtre ne "
               "peut pas s'ouvrir\n");
    QTest::newRow("-display wins over DISPLAY")
        << QStringList{"-display", ":9875"} << QStringList{"DISPLAY=:9876"} << 1 << QString()
        << QStringLiteral(
               "parcours: impossible d'ouvrir l'affichage « :9875 » ; la fenêtre ne "
               "peut pas s'ouvrir\n");
    QTest::newRow("a platform Qt does not have")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=bogus", "DISPLAY=:9876"} << 1 << QString()
        << QStringLiteral(
               "parcours: plateforme « bogus » indisponible ; la fenêtre ne peut pas "
               "s'ouvrir\n");
}

void DesktopTest::programAnswersItsCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    // --help and --version answer without any display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A runtime folder of its own, so that Qt has nothing to say about it.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PARCOURS_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), code);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err);
}

int close_during(const QString& during) {
    // Its own pause and its own end of the program, as in the program.
    Form1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 4;
    if (during == QStringLiteral("replay")) {
        form.command1_click();  // a1 to 55, live display: no replay yet
        form.logic().set_delay_ms(100);
    } else {
        // Every square from a1 without either search option: far longer
        // than a test waits, and stopped after a while should the close fail.
        form.ops().setCheckValue(CheckBox::EarlyDetection, 0);
        form.ops().setCheckValue(CheckBox::Ordering, 0);
        form.ops().setText(TextBox::Target, "64");
    }
    QTimer::singleShot(0, &form, [&form] {
        std::printf("closing while %s\n", form.busy() ? "it works" : "idle");
        std::fflush(stdout);
        QCloseEvent close;
        QCoreApplication::sendEvent(form.windowHandle(), &close);
    });
    if (during == QStringLiteral("replay")) {
        form.progress_click();
    } else {
        RunRequest request = form.logic().requested_run();
        request.attempt_limit = 300'000'000;
        form.run(request);
    }
    std::printf("the handler went on to its end\n");
    return 3;
}

int run_desktop_tests(int argc, char** argv) {
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

void DesktopTest::manPageNamesEveryOptionOfTheHelp() {
    QFile file(QStringLiteral(PARCOURS_MAN_PAGE));
    QVERIFY2(file.open(QIODevice::ReadOnly), PARCOURS_MAN_PAGE);
    const QString man = QString::fromUtf8(file.readAll());
    // Each option of the usage text, written with roff's minus signs.
    const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)"));
    int options = 0;
    for (auto it = option.globalMatch(start_usage()); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name == QStringLiteral("-platform") || name == QStringLiteral("-style") ||
            name == QStringLiteral("-display"))
            continue;  // Qt's own, told as a group
        ++options;
        QString roff = name;
        roff.replace(QLatin1Char('-'), QStringLiteral("\\-"));
        QVERIFY2(man.contains(roff), qPrintable(name));
    }
    QCOMPARE(options, 3);
    for (const char* status : {"0", "1", "2"})
        QVERIFY2(man.contains(QStringLiteral(".TP\n.B %1\n").arg(QLatin1String(status))), status);
}

#include "desktop_test.moc"
