// SPDX-License-Identifier: MIT
// The window while it works: Escape, pressed as the window system delivers a
// key, stops a run at its next time refresh and ends it as a run that reached
// its target (with the replay when the live display is off), ends a replay at
// once with the whole tour drawn, stops once however long it is held, and
// stops nothing once the work is over;
// every other key and click given meanwhile is still dropped; "avance" and
// "recule" show the run's counters as it goes.

#include <QAccessible>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "form/convert.h"
#include "gui_support.h"

using namespace pdc;
using pdc::test::click;
using pdc::test::selected;
using pdc::test::Window;

namespace {

constexpr int kB2 = 9;

// A key pressed and released as the window system hands it over: to the
// window, which gives it to the widget with the focus.
void press(QWidget& window, Qt::Key key) {
    QTest::keyClick(window.windowHandle(), key);
}

// From b2 to 64 with the dead-end test and without the ordering, as the
// controls ask for it: a run that no test waits for the end of. With the
// request, a limit far beyond what a test waits for ends it should Escape
// fail.
RunRequest prepare_long_run(Window& w, bool live) {
    w.form.ops().setCheckValue(CheckBox::EarlyDetection, 1);
    w.form.ops().setCheckValue(CheckBox::Ordering, 0);
    w.typeTarget(QStringLiteral("64"));
    click(&w.square(kB2));
    if (!live) w.untickLiveDisplay();
    RunRequest request = w.form.logic().requested_run();
    request.attempt_limit = 4'000'000'000ull;
    return request;
}

// Runs `act` once the run or replay started by `start` has gone on for ms
// milliseconds: the timer fires in one of the window's turns.
void after(int ms, Window& w, const std::function<void()>& act,
           const std::function<void()>& start) {
    QTimer::singleShot(ms, &w.form, act);
    start();
}

// The window's own pauses, counted, with Escape pressed in the turns of the
// pause numbered `at`.
void escape_at_pause(Window& w, int at, int& pauses) {
    w.form.pause = [&w, at, &pauses](int ms) {
        if (++pauses == at) QTimer::singleShot(0, &w.form, [&w] { press(w.form, Qt::Key_Escape); });
        w.form.stayAlive().pause(ms);
    };
}

// The same run on the headless form, stopped by a limit where the window's
// run stopped.
struct LimitedRun {
    HeadlessForm form;
    LimitedRun(int start, bool live, std::uint64_t limit) {
        form.logic().form_load();
        form.logic().run({.start = start,
                          .target = "64",
                          .detection = true,
                          .ordering = false,
                          .live_display = live,
                          .attempt_limit = limit});
    }
    QStringList captions() const {
        QStringList all;
        for (int n = 0; n < kSquares; ++n) all << QString::fromStdString(form.square(n).caption);
        return all;
    }
};

QString description_of(QWidget& window) {
    return QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Description);
}

}  // namespace

class WorkingWindowTest : public QObject {
    Q_OBJECT
private slots:
    void escapeStopsARun_data();
    void escapeStopsARun();
    void countersMoveWhileARunLasts();
    void stoppedRunSavesAndReplays();
    void escapeEndsAReplayAtOnce();
    void escapeStopsNothingOnceTheWorkIsOver();
    void aKeyHeldDownStopsOnce();
};

void WorkingWindowTest::escapeStopsARun_data() {
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("in_dialog");  // Escape given to the display options
    QTest::newRow("affichage TR") << true << false;
    QTest::newRow("no live display") << false << false;
    QTest::newRow("in an option dialog") << true << true;
}

void WorkingWindowTest::escapeStopsARun() {
    QFETCH(bool, live);
    QFETCH(bool, in_dialog);
    Window w;
    // Started with the button, as the user starts it.
    prepare_long_run(w, live);
    w.edit("Text2")->setFocus();
    w.action("f_affich")->trigger();
    OptAffDlg* options = w.form.optAffDlg();
    QWidget& escaped = in_dialog ? static_cast<QWidget&>(*options) : w.form;
    bool working = false;
    after(
        200, w,
        [&] {
            working = w.form.busy();
            // Keys typed into "Objectif", Return, clicks on Reset and on a
            // square: all dropped, as ever while the window works.
            press(w.form, Qt::Key_1);
            press(w.form, Qt::Key_Return);
            click(w.button("reset"));
            click(&w.square(63));
            press(escaped, Qt::Key_Escape);
        },
        [&] { click(w.button("Command1")); });

    QVERIFY(working);
    const RunResult& r = w.form.logic().last_run();
    QVERIFY(r.stopped_by_sink);
    QVERIFY(r.length < 64);
    // Stopped at a time refresh (a run shared over threads, just after the
    // subtree the refresh falls in): the run on the headless form stopped
    // there by a limit gives the same board and figures.
    const LimitedRun same(kB2, live, r.avance);
    QCOMPARE(w.captions(), same.captions());
    for (TextBox box : {TextBox::MaxIndex, TextBox::Forward, TextBox::Back})
        QCOMPARE(w.form.ops().text(box), same.form.text(box));
    QCOMPARE(w.edit("Text3")->text().toStdString(), to_text(r.avance));
    QCOMPARE(w.edit("Text4")->text().toStdString(), to_text(r.recule));
    QCOMPARE(w.edit("Text1")->text().toStdString(), to_text(r.max_index));
    // The board holds the path reached, step by step.
    for (int k = 0; k < r.length; ++k)
        QCOMPARE(w.square(r.path[static_cast<std::size_t>(k)]).caption(), to_text(k + 1));
    if (live) {
        QVERIFY(w.pauses.empty());
    } else {
        // The replay that ends every run without live display, whole: the
        // Escape that stopped the run does not cut it short.
        QCOMPARE(w.pauses, std::vector<int>(64, 300));
        QCOMPARE(w.square(kB2).backColour(), gradient_colour(1));
    }
    // The window says that the run was stopped, on screen and to a screen
    // reader.
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Parcours du cavalier - recherche arrêtée"));
    QCOMPARE(description_of(w.form),
             QStringLiteral("Recherche arrêtée par Échap avant l'objectif"));
    // The input given meanwhile changed nothing.
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("64"));
    QCOMPARE(selected(w.list("init_colonne")), QStringLiteral("B"));
    QCOMPARE(selected(w.list("init_ligne")), QStringLiteral("2"));
    QVERIFY(!w.form.busy());
    // Escape, which closes a dialog between runs, stopped the run instead.
    QVERIFY(options->isVisible());

    // The next run starts afresh: Reset empties the board and the window
    // says nothing of a stop any more.
    click(w.button("reset"));
    QVERIFY(w.captions().join(QString()).isEmpty());
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Parcours du cavalier"));
    QVERIFY(description_of(w.form).isEmpty());
}

void WorkingWindowTest::countersMoveWhileARunLasts() {
    Window w;
    const RunRequest request = prepare_long_run(w, false);
    std::vector<std::uint64_t> avance, recule;
    const auto sample = [&] {
        avance.push_back(std::stoull(w.edit("Text3")->text().toStdString()));
        recule.push_back(std::stoull(w.edit("Text4")->text().toStdString()));
    };
    QTimer::singleShot(150, &w.form, sample);
    QTimer::singleShot(400, &w.form, sample);
    after(
        450, w, [&] { press(w.form, Qt::Key_Escape); }, [&] { w.form.run(request); });

    QCOMPARE(avance.size(), std::size_t(2));
    QVERIFY(avance[0] > 0);
    QVERIFY(avance[1] > avance[0]);
    QVERIFY(recule[0] > 0);
    QVERIFY(recule[1] > recule[0]);
    // Counted at time refreshes; the end shows the run's own figures.
    for (std::uint64_t a : avance) QCOMPARE(a % 8000, std::uint64_t(0));
    const RunResult& r = w.form.logic().last_run();
    QVERIFY(r.avance >= avance[1]);
    QVERIFY(r.recule >= recule[1]);
    QCOMPARE(w.edit("Text3")->text().toStdString(), to_text(r.avance));
    QCOMPARE(w.edit("Text4")->text().toStdString(), to_text(r.recule));
}

void WorkingWindowTest::stoppedRunSavesAndReplays() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string name = QFile::encodeName(dir.filePath("stopped.pcv")).toStdString();
    Window w;
    const RunRequest request = prepare_long_run(w, true);
    after(
        100, w, [&] { press(w.form, Qt::Key_Escape); }, [&] { w.form.run(request); });
    QVERIFY(w.form.logic().last_run().stopped_by_sink);
    const QStringList tour = w.captions();
    const QString avance = w.edit("Text3")->text();

    // "Progression" replays the tour reached.
    click(w.button("progress"));
    QCOMPARE(w.pauses.size(), std::size_t(64));
    QCOMPARE(w.captions(), tour);
    QCOMPARE(w.edit("Text3")->text(), avance);

    // "Enregistrer sous" saves it, and "Ouvrir" brings it back.
    w.file_answers.push_back(name);
    w.action("f_save_as")->trigger();
    QVERIFY(w.errors.empty());
    click(w.button("reset"));
    w.file_answers.push_back(name);
    w.action("f_open")->trigger();
    QVERIFY(w.errors.empty());
    QCOMPARE(w.captions(), tour);
    QCOMPARE(w.edit("Text3")->text(), avance);
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("64"));
}

void WorkingWindowTest::escapeEndsAReplayAtOnce() {
    Window w;
    click(w.button("Command1"));  // a1 to 55, live display
    const QStringList tour = w.captions();
    w.form.logic().set_delay_ms(40);
    int pauses = 0;
    escape_at_pause(w, 10, pauses);
    click(w.button("progress"));

    // The tenth pause was cut short and no other came: the rest of the tour
    // was drawn at once.
    QCOMPARE(pauses, 10);
    QCOMPARE(w.captions(), tour);
    QCOMPARE(w.square(0).backColour(), gradient_colour(1));
    QCOMPARE(selected(w.list("init_colonne")), QStringLiteral("A"));
    // A replay cut short is no stopped run.
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Parcours du cavalier"));
}

void WorkingWindowTest::escapeStopsNothingOnceTheWorkIsOver() {
    Window w;
    w.form.logic().set_delay_ms(1);
    // Escape pressed at the last turn of a replay, and then between two
    // handlers, is not kept for the next one.
    int pauses = 0;
    escape_at_pause(w, 64, pauses);
    click(w.button("progress"));
    press(w.form, Qt::Key_Escape);
    w.untickLiveDisplay();
    pauses = 0;
    click(w.button("Command1"));  // a1 to 55, then its replay
    QVERIFY(!w.form.logic().last_run().stopped_by_sink);
    QCOMPARE(w.square(0).caption(), std::string("1"));
    QCOMPARE(static_cast<int>(w.captions().count(QString())), 64 - 55);
    QCOMPARE(pauses, 64);
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Parcours du cavalier"));
}

void WorkingWindowTest::aKeyHeldDownStopsOnce() {
    Window w;
    const RunRequest request = prepare_long_run(w, false);
    // Escape pressed during the run and held down into the replay that ends
    // it: the keyboard's repeats are the same press, which the run took.
    const auto escape = [&w](bool repeat) {
        QTest::simulateEvent(w.form.windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, QString(),
                             repeat);
    };
    int pauses = 0;
    w.form.pause = [&](int) {
        if (++pauses != 2) return;
        // Given in the turn of this pause.
        QTimer::singleShot(0, &w.form, [&] {
            for (int k = 0; k < 3; ++k) escape(true);
            QTest::simulateEvent(w.form.windowHandle(), false, Qt::Key_Escape, Qt::NoModifier,
                                 QString(), false);
        });
        w.form.stayAlive().pause(1);
    };
    after(
        200, w, [&] { escape(false); }, [&] { w.form.run(request); });
    QVERIFY(w.form.logic().last_run().stopped_by_sink);
    QCOMPARE(pauses, 64);
}

int run_working_window_tests(int argc, char** argv) {
    WorkingWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "working_window_test.moc"
