// SPDX-License-Identifier: MIT
// The main window: its layout, texts and fonts, the start-up state, the
// click of a square, runs with and without live display, Reset,
// "Progression", the gradient, refreshes, tour files and the way out.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "form/convert.h"
#include "gui/controls.h"
#include "gui/look.h"
#include "gui_support.h"

using namespace pdc;
using pdc::test::click;
using pdc::test::HeadlessRun;
using pdc::test::selected;
using pdc::test::Window;

namespace {

QString caption_of(QObject* o) {
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
    return QStringLiteral("<%1>").arg(QString::fromUtf8(o->metaObject()->className()));
}

// Runs act on the modal dialog as soon as one shows (the dialogs under test
// run their own event loop); the timer goes with the test's scope.
class OnModal : public QObject {
public:
    explicit OnModal(std::function<void(QWidget*)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                timer_.stop();
                act_(modal);
            }
        });
        timer_.start();
    }

private:
    std::function<void(QWidget*)> act_;
    QTimer timer_;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void windowFrame();
    void captions_data();
    void captions();
    void menus_data();
    void menus();
    void fonts_data();
    void fonts();
    void startUpState();
    void tabOrder();
    void clickOnSquare_data();
    void clickOnSquare();
    void liveRun();
    void runWithoutLiveDisplayEndsInReplay();
    void resetAfterRun();
    void progression_data();
    void progression();
    void progressionIsSeenGrowing();
    void gradient_data();
    void gradient();
    void refreshPaintsAtOnce();
    void textRefreshSkipsUnchangedText();
    void textBoxShowsWhatItDraws();
    void focusFrameGoesWithFocus_data();
    void focusFrameGoesWithFocus();
    void saveThenOpen();
    void openCancelledAndUnreadable();
    void openFileNamedAtStart();
    void fileDialogSettings();
    void fileErrorBox();
    void quitAndCloseBox();
    void teardownWithDialogsOpen();
};

void MainWindowTest::layout_data() {
    QTest::addColumn<QString>("name");
    // Pixels, inside the client area or Frame1: the design's twips at 15 to
    // a pixel (a square of 600 twips is 40 pixels wide).
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Command1") << "Command1" << QRect(8, 56, 105, 49);
    QTest::newRow("reset") << "reset" << QRect(8, 112, 105, 49);
    QTest::newRow("progress") << "progress" << QRect(8, 168, 105, 49);
    QTest::newRow("Text1") << "Text1" << QRect(88, 368, 41, 29);
    QTest::newRow("Text2") << "Text2" << QRect(88, 408, 41, 29);
    QTest::newRow("Text3") << "Text3" << QRect(232, 16, 89, 29);
    QTest::newRow("Text4") << "Text4" << QRect(384, 16, 89, 29);
    QTest::newRow("temps") << "temps" << QRect(64, 16, 97, 29);
    QTest::newRow("Check1") << "Check1" << QRect(112, 328, 17, 37);
    QTest::newRow("Frame1") << "Frame1" << QRect(8, 232, 121, 89);
    QTest::newRow("init_colonne in Frame1") << "init_colonne" << QRect(72, 24, 41, 25);
    QTest::newRow("init_ligne in Frame1") << "init_ligne" << QRect(72, 56, 41, 24);
    QTest::newRow("durée") << "durée" << QRect(16, 18, 49, 25);
    QTest::newRow("Label4") << "Label4" << QRect(8, 368, 81, 33);
    QTest::newRow("square 0, A1") << "Label1_0" << QRect(156, 336, 40, 40);
    QTest::newRow("square 10, C2") << "Label1_10" << QRect(236, 296, 40, 40);
    QTest::newRow("square 63, H8") << "Label1_63" << QRect(436, 56, 40, 40);
    QTest::newRow("the board") << "board" << QRect(156, 56, 320, 320);
    QTest::newRow("coordinate A") << "Label2_0" << QRect(168, 384, 17, 17);
    QTest::newRow("coordinate H") << "Label2_9" << QRect(448, 384, 17, 17);
    QTest::newRow("coordinate 1") << "Label2_8" << QRect(480, 344, 17, 17);
    QTest::newRow("coordinate 4, off the pattern") << "Label2_5" << QRect(480, 232, 17, 17);
    QTest::newRow("coordinate 8") << "Label2_1" << QRect(480, 72, 17, 17);
}

void MainWindowTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    Window w;
    auto* control = w.form.findChild<QWidget*>(name);
    QVERIFY(control);
    QWidget* container =
        control->parentWidget() == pdc::test::part<QGroupBox>(w.form.centralWidget(), "Frame1")
            ? pdc::test::part<QGroupBox>(w.form.centralWidget(), "Frame1")
            : w.form.centralWidget();
    QCOMPARE(QRect(control->mapTo(container, QPoint(0, 0)), control->size()), rect);
}

void MainWindowTest::windowFrame() {
    Window w;
    QWidget* client = w.form.centralWidget();
    QCOMPARE(client->size(), QSize(511, 442));
    // The client area lies below the menu bar, and the window cannot be resized.
    QCOMPARE(client->geometry().top(), w.form.menuBar()->geometry().bottom() + 1);
    QCOMPARE(w.form.minimumSize(), w.form.maximumSize());
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Parcours du cavalier"));
    QVERIFY(!(w.form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.form.windowFlags() & Qt::WindowTitleHint);
}

void MainWindowTest::captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const char* rows[][2] = {
        {"Command1", "Begin simulation"},
        {"reset", "Reset"},
        {"progress", "Progression"},
        {"Check1", "Check1"},
        {"Frame1", "Case de départ"},
        {"Label3_2", "colonne"},
        {"Label3_0", "ligne"},
        {"durée", "temps"},
        {"Label6", "avance"},
        {"Label7", "recule"},
        {"Label8", "affichage TR"},
        {"Label4", "indice max"},
        {"label5", "Objectif"},
        {"Label2_0", "A"},
        {"Label2_15", "B"},
        {"Label2_9", "H"},
        {"Label2_8", "1"},
        {"Label2_5", "4"},
        {"Label2_1", "8"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
}

void MainWindowTest::captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Window w;
    QObject* control = w.form.findChild<QObject*>(name);
    QVERIFY(control);
    QCOMPARE(caption_of(control), caption);
}

void MainWindowTest::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("file") << "&Fichier" << QStringList{"Ouvrir", "Enregistrer sous", "&Quitter"};
    QTest::newRow("f_option") << "&Options"
                              << QStringList{"Option d'&affichage ", "Option de &recherche"};
}

void MainWindowTest::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    Window w;
    QMenu* found = nullptr;
    for (QAction* a : w.form.menuBar()->actions())
        if (a->text() == menu) found = a->menu();
    QVERIFY2(found, qPrintable(menu));
    QStringList texts;
    for (QAction* a : found->actions()) {
        texts << a->text();
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    }
    QCOMPARE(texts, items);
}

void MainWindowTest::fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("face");
    const int sans = static_cast<int>(Face::SansSerif);
    const int narrow = static_cast<int>(Face::Narrow);
    QTest::newRow("Command1, 9.75 pt") << "Command1" << 13 << sans;
    QTest::newRow("Frame1, 9.75 pt") << "Frame1" << 13 << sans;
    QTest::newRow("Label8, 9.75 pt") << "Label8" << 13 << sans;
    QTest::newRow("Check1, 13.5 pt") << "Check1" << 18 << sans;
    QTest::newRow("init_ligne, 12 pt") << "init_ligne" << 16 << sans;
    QTest::newRow("coordinate, 12 pt") << "Label2_3" << 16 << sans;
    QTest::newRow("Text3, narrow 12 pt") << "Text3" << 16 << narrow;
    QTest::newRow("temps, narrow 12 pt") << "temps" << 16 << narrow;
}

void MainWindowTest::fonts() {
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(int, face);
    Window w;
    auto* control = w.form.findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY(control->font().bold());
    QCOMPARE(control->font().pixelSize(), pixels);
    QCOMPARE(QFontInfo(control->font()).family(),
             QFontInfo(form_font(static_cast<Face>(face), 12, true)).family());
    // The squares' font: "MS LineDraw" 18 points, bold, in a monospace face.
    const QFont& squares = w.square(0).captionFont();
    QVERIFY(squares.bold());
    QCOMPARE(squares.pixelSize(), 24);
    QVERIFY(QFontInfo(squares).fixedPitch());
}

void MainWindowTest::startUpState() {
    Window w;
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("55"));
    QVERIFY(w.check1()->isChecked());
    for (QLineEdit* box : {w.edit("Text1"), w.edit("Text3"), w.edit("Text4")})
        QCOMPARE(box->text(), QStringLiteral("0"));
    QCOMPARE(w.edit("temps")->text(), QStringLiteral("00:00:00"));
    QVERIFY(w.list("init_colonne")->selectedItems().isEmpty());
    QVERIFY(w.list("init_ligne")->selectedItems().isEmpty());
    QCOMPARE(w.form.ops().listIndex(ListBox::StartColumn), -1);
    QCOMPARE(w.form.ops().listIndex(ListBox::StartRow), -1);
    QCOMPARE(w.list("init_colonne")->toolTip(), QStringLiteral("indice de colonne"));
    QCOMPARE(w.list("init_ligne")->toolTip(), QStringLiteral("indice de ligne"));
    QCOMPARE(w.list("init_colonne")->item(7)->text(), QStringLiteral("H"));
    QCOMPARE(w.list("init_ligne")->item(7)->data(Qt::UserRole).toInt(), 7);
    for (int n = 0; n < kSquares; ++n) {
        QVERIFY(w.square(n).caption().empty());
        QCOMPARE(w.square(n).foreColour(), kWhite);
        QCOMPARE(w.square(n).backColour(), kButtonFace);
    }
    // Button face is a mid grey on which white numbers read well, not the
    // near-white of a theme.
    const QColor face = w.square(0).backQColor();
    QCOMPARE(face, QColor::fromRgb(kFaceGrey));
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    QVERIFY((1.05) / (luminance(face) + 0.05) >= 3.0);
    QVERIFY(face.lightness() > 96);
}

void MainWindowTest::tabOrder() {
    Window w;
    const QStringList expected = {"Command1",     "reset",      "Text1",    "Text2",
                                  "Text3",        "Text4",      "Check1",   "temps",
                                  "init_colonne", "init_ligne", "progress", "Command1"};
    QStringList order{"Command1"};
    QWidget* at = w.button("Command1");
    while (order.size() < expected.size()) {
        do {
            at = at->nextInFocusChain();
        } while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&w.form));
        order << at->objectName();
    }
    QCOMPARE(order, expected);
}

void MainWindowTest::clickOnSquare_data() {
    QTest::addColumn<int>("square");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("row");
    QTest::newRow("0") << 0 << "A"
                       << "1";
    QTest::newRow("10") << 10 << "C"
                        << "2";
    QTest::newRow("63") << 63 << "H"
                        << "8";
}

void MainWindowTest::clickOnSquare() {
    QFETCH(int, square);
    QFETCH(QString, column);
    QFETCH(QString, row);
    Window w;
    click(&w.square(square));
    QCOMPARE(selected(w.list("init_colonne")), column);
    QCOMPARE(selected(w.list("init_ligne")), row);
    QCOMPARE(w.form.ops().listIndex(ListBox::StartColumn), square % 8);
    QCOMPARE(w.form.ops().listIndex(ListBox::StartRow), square / 8);
    // Nothing else: the square keeps its look and no run starts.
    QVERIFY(w.square(square).caption().empty());
    QCOMPARE(w.square(square).backColour(), kButtonFace);
    QCOMPARE(w.edit("Text3")->text(), QStringLiteral("0"));
    QCOMPARE(w.form.logic().state().avance, std::uint64_t{0});
}

void MainWindowTest::liveRun() {
    Window w;
    w.typeTarget("20");
    click(&w.square(10));
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (int n = 0; n < kSquares; ++n)
        counters.push_back(std::make_unique<PaintCounter>(&w.square(n)));

    click(w.button("Command1"));

    // The squares were painted while the run went on (no event was handled
    // since the click), and the board shows the engine's own path.
    int paints = 0;
    for (const auto& c : counters) paints += c->paints;
    QVERIFY2(paints >= 20, qPrintable(QString::number(paints)));
    const HeadlessRun expected(10, "20", true);
    QCOMPARE(w.captions(), expected.captions());
    QCOMPARE(w.square(10).caption(), std::string("1"));
    QCOMPARE(w.square(10).foreColour(), kRed);
    for (int n = 0; n < kSquares; ++n) {
        if (n != 10) QCOMPARE(w.square(n).foreColour(), kWhite);
        QCOMPARE(w.square(n).backColour(), kButtonFace);
    }
    QCOMPARE(w.edit("Text1")->text(), QStringLiteral("20"));
    QCOMPARE(w.edit("Text3")->text().toStdString(), expected.form.text(TextBox::Forward));
    QCOMPARE(w.edit("Text4")->text().toStdString(), expected.form.text(TextBox::Back));
    QCOMPARE(w.form.logic().state().run_stats.objectif, std::string("20"));
    QVERIFY(w.pauses.empty());
}

void MainWindowTest::runWithoutLiveDisplayEndsInReplay() {
    Window w;
    w.untickLiveDisplay();
    QVERIFY(!w.check1()->isChecked());
    click(w.button("Command1"));

    // The replay: 64 pauses of the start-up speed, the tour drawn with the
    // gradient, its start square selected in the lists.
    QCOMPARE(w.pauses, std::vector<int>(64, 300));
    const HeadlessRun expected(0, "55", false);
    QCOMPARE(w.captions(), expected.captions());
    QCOMPARE(selected(w.list("init_colonne")), QStringLiteral("A"));
    QCOMPARE(selected(w.list("init_ligne")), QStringLiteral("1"));
    // The gradient's colours, as red, green and blue, at some steps.
    const std::pair<int, QColor> known[] = {{1, QColor(0, 55, 0)},    {21, QColor(0, 255, 0)},
                                            {22, QColor(0, 235, 55)}, {42, QColor(0, 0, 255)},
                                            {43, QColor(45, 0, 255)}, {55, QColor(165, 0, 15)}};
    for (const auto& [step, colour] : known) {
        const int n = static_cast<int>(w.captions().indexOf(QString::number(step)));
        QVERIFY2(n >= 0, qPrintable(QString::number(step)));
        QCOMPARE(w.square(n).backQColor(), colour);
    }
    for (int n = 0; n < kSquares; ++n) {
        const std::string& c = w.square(n).caption();
        if (!c.empty()) QCOMPARE(w.square(n).foreColour(), c == "1" ? kRed : kWhite);
    }
    QCOMPARE(w.edit("Text3")->text().toStdString(), expected.form.text(TextBox::Forward));
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("55"));
    // run_stats keeps the figures of the last run with live display: none yet.
    QVERIFY(w.form.logic().state().run_stats.objectif.empty());
}

void MainWindowTest::resetAfterRun() {
    Window w;
    w.typeTarget("30");
    click(&w.square(10));
    click(w.button("Command1"));
    QVERIFY(w.edit("Text3")->text() != QStringLiteral("0"));

    click(w.button("reset"));

    for (int n = 0; n < kSquares; ++n) {
        QVERIFY(w.square(n).caption().empty());
        QCOMPARE(w.square(n).foreColour(), kWhite);
        QCOMPARE(w.square(n).backColour(), kButtonFace);
    }
    for (QLineEdit* box : {w.edit("Text1"), w.edit("Text3"), w.edit("Text4")})
        QCOMPARE(box->text(), QStringLiteral("0"));
    QCOMPARE(w.edit("temps")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("30"));
    QVERIFY(w.check1()->isChecked());
    QCOMPARE(selected(w.list("init_colonne")), QStringLiteral("C"));
    QCOMPARE(selected(w.list("init_ligne")), QStringLiteral("2"));
    // The emptied squares are repainted in the window's ordinary course.
    QTRY_VERIFY(!w.square(10).unpainted());
}

void MainWindowTest::progression_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shown");
    QTest::newRow("abc") << "abc"
                         << "0";
    QTest::newRow("12.5, half to even") << "12.5"
                                        << "12";
    QTest::newRow("13.5, half to even") << "13.5"
                                        << "14";
}

void MainWindowTest::progression() {
    QFETCH(QString, target);
    QFETCH(QString, shown);
    Window w;
    click(w.button("Command1"));
    const QStringList after_run = w.captions();
    const QString avance = w.edit("Text3")->text();
    w.typeTarget(target);

    click(w.button("progress"));

    QCOMPARE(w.edit("Text2")->text(), shown);
    QCOMPARE(w.captions(), after_run);
    QCOMPARE(w.edit("Text3")->text(), avance);
    QCOMPARE(w.pauses.size(), std::size_t(64));
    // With the gradient on, the replay colours every square it draws: a1,
    // step 1, dark green.
    QCOMPARE(w.square(0).backQColor(), QColor(0, 55, 0));
}

void MainWindowTest::progressionIsSeenGrowing() {
    Window w;
    w.untickLiveDisplay();
    click(w.button("Command1"));  // a1 to 55, ending in a replay with the gradient
    // How many squares the screen shows drawn (on the X server under xcb: a
    // grab of the widget would paint it afresh): a square of the tour has a
    // colour of the gradient, an empty one the button face grey.
    const qreal ratio = w.form.devicePixelRatio();
    const auto drawn_on_screen = [&] {
        const QImage shot = w.form.screen()->grabWindow(w.form.winId()).toImage();
        int drawn = 0;
        for (int n = 0; n < kSquares; ++n) {
            const QPoint inside = w.square(n).mapTo(&w.form, QPoint(4, 4)) * ratio;
            drawn += QColor(shot.pixel(inside)) != QColor::fromRgb(kFaceGrey);
        }
        return drawn;
    };
    QTRY_COMPARE(drawn_on_screen(), 55);
    std::vector<int> seen;
    w.form.pause = [&](int) { seen.push_back(drawn_on_screen()); };

    click(w.button("progress"));

    // At the k-th pause the squares of steps 1 to k show, the rest of the
    // board empty; from step 55 on, the whole tour.
    std::vector<int> expected;
    for (int k = 1; k <= 64; ++k) expected.push_back(std::min(k, 55));
    QCOMPARE(seen, expected);
}

void MainWindowTest::gradient_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("1") << 1 << QColor(0, 55, 0);
    QTest::newRow("21") << 21 << QColor(0, 255, 0);
    QTest::newRow("22") << 22 << QColor(0, 235, 55);
    QTest::newRow("42") << 42 << QColor(0, 0, 255);
    QTest::newRow("43") << 43 << QColor(45, 0, 255);
    QTest::newRow("64") << 64 << QColor(255, 0, 0);
}

void MainWindowTest::gradient() {
    QFETCH(int, step);
    QFETCH(QColor, colour);
    Window w;
    w.typeTarget("64");
    w.untickLiveDisplay();
    click(w.button("Command1"));
    int found = 0;
    for (int n = 0; n < kSquares; ++n) {
        if (w.square(n).caption() != std::to_string(step)) continue;
        ++found;
        QCOMPARE(w.square(n).backQColor(), colour);
        QCOMPARE(w.square(n).foreQColor(), step == 1 ? QColor(255, 0, 0) : QColor(255, 255, 255));
    }
    QCOMPARE(found, 1);

    // With the gradient switched off, every square drawn has the button face.
    OptAffDlg* dialog = w.form.optAffDlg();
    click(pdc::test::part<WrapCheckBox>(dialog, "degrade"));
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(0));
    click(w.button("progress"));
    for (int n = 0; n < kSquares; ++n) QCOMPARE(w.square(n).backColour(), kButtonFace);
}

void MainWindowTest::refreshPaintsAtOnce() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QTRY_VERIFY(!w.square(27).unpainted());
    SquareLabel& square = w.square(27);
    // On an X server the squares send their pictures to their own windows.
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) QVERIFY(square.paintsNatively());
    const QPoint corner = square.mapTo(&w.form, QPoint(4, 4));

    w.form.ops().setBackColor(27, rgb(255, 0, 0));
    w.form.ops().setCaption(27, "42");
    QVERIFY(square.unpainted());
    w.form.ops().refreshSquare(27);

    // On the screen (the X server under xcb) before any event is handled.
    QVERIFY(!square.unpainted());
    const QImage shot = w.form.screen()->grabWindow(w.form.winId()).toImage();
    const qreal ratio = shot.devicePixelRatio();
    QCOMPARE(QColor(shot.pixel(corner * ratio)), QColor(255, 0, 0));
    // A grab of the widget shows the same.
    QCOMPARE(QColor(square.grab().toImage().pixel(QPoint(4, 4) * ratio)), QColor(255, 0, 0));
}

void MainWindowTest::textRefreshSkipsUnchangedText() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    PaintCounter counter(w.edit("Text3"));
    w.form.ops().setText(TextBox::Forward, "12345");
    w.form.ops().refreshText(TextBox::Forward);
    QCOMPARE(counter.paints, 1);
    QCOMPARE(w.edit("Text3")->text(), QStringLiteral("12345"));
    // Painted already: no further paint until the text changes.
    w.form.ops().refreshText(TextBox::Forward);
    w.form.ops().setText(TextBox::Forward, "12345");
    w.form.ops().refreshText(TextBox::Forward);
    QCOMPARE(counter.paints, 1);
    w.form.ops().setText(TextBox::Forward, "12346");
    w.form.ops().refreshText(TextBox::Forward);
    QCOMPARE(counter.paints, 2);
    // What the user types is what the engine reads.
    w.typeTarget("17");
    QCOMPARE(w.form.ops().text(TextBox::Target), std::string("17"));
}

void MainWindowTest::textBoxShowsWhatItDraws() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto* box = qobject_cast<TextBoxEdit*>(w.edit("Text1"));
    QVERIFY(box);
    const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    // On an X server the text boxes send pictures of themselves to their own
    // windows, as the squares do.
    QCOMPARE(box->paintsNatively(), x11);
    const qreal ratio = w.form.devicePixelRatio();
    const QRect where(box->mapTo(&w.form, QPoint(0, 0)) * ratio, box->size() * ratio);
    for (const char* value : {"63", "7", "64", "63"}) {
        w.form.ops().setText(TextBox::MaxIndex, value);
        w.form.ops().refreshText(TextBox::MaxIndex);
        // On the screen before any event is handled, and pixel for pixel what
        // the line edit draws of itself.
        const QImage shot = w.form.screen()->grabWindow(w.form.winId()).toImage();
        QCOMPARE(shot.copy(where).convertToFormat(QImage::Format_RGB32),
                 box->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    if (!x11) return;
    // With the focus, a cursor: the box paints as a plain line edit.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &in);
    QVERIFY(!box->paintsNatively());
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &out);
    QVERIFY(box->paintsNatively());
}

void MainWindowTest::focusFrameGoesWithFocus_data() {
    QTest::addColumn<bool>("by_tab");
    QTest::newRow("Tab") << true;
    QTest::newRow("click on a list") << false;
}

void MainWindowTest::focusFrameGoesWithFocus() {
    QFETCH(bool, by_tab);
    Window w;
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    auto* box = qobject_cast<TextBoxEdit*>(w.edit("Text2"));
    const qreal ratio = w.form.devicePixelRatio();
    const QRect where(box->mapTo(&w.form, QPoint(0, 0)) * ratio, box->size() * ratio);
    const auto on_screen = [&] {
        const QImage shot = w.form.screen()->grabWindow(w.form.winId()).toImage();
        return shot.copy(where).convertToFormat(QImage::Format_RGB32);
    };
    // Typed into, then left at once: the box's last paint with the focus
    // (frame, cursor) is still queued when the focus goes.
    click(box);
    QVERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_4);
    if (by_tab)
        QTest::keyClick(box, Qt::Key_Tab);
    else
        click(w.list("init_colonne"));
    QVERIFY(!box->hasFocus());
    QTRY_COMPARE(on_screen(), box->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // And it stays so once everything pending has been handled.
    QTest::qWait(50);
    QCOMPARE(on_screen(), box->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void MainWindowTest::saveThenOpen() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string name = QFile::encodeName(dir.filePath("tour.pcv")).toStdString();
    Window w;
    w.typeTarget("40");
    click(&w.square(10));
    click(w.button("Command1"));
    const QStringList tour = w.captions();
    const QString avance = w.edit("Text3")->text();

    w.file_answers.push_back(name);
    w.action("f_save_as")->trigger();
    QCOMPARE(w.file_requests, std::vector<bool>{true});
    QVERIFY(QFile::exists(dir.filePath("tour.pcv")));

    click(w.button("reset"));
    w.typeTarget("12");
    // "Ouvrir" resets the board before the dialog shows.
    w.form.choose_file = [&](bool save) {
        w.file_requests.push_back(save);
        for (int n = 0; n < kSquares; ++n)
            if (!w.square(n).caption().empty()) return std::string();
        if (w.edit("Text3")->text() != QStringLiteral("0")) return std::string();
        return name;
    };
    w.action("f_open")->trigger();
    QCOMPARE(w.file_requests, (std::vector<bool>{true, false}));
    QVERIFY(w.errors.empty());
    QCOMPARE(w.captions(), tour);
    QCOMPARE(w.edit("Text3")->text(), avance);
    QCOMPARE(w.edit("Text2")->text(), QStringLiteral("40"));
    QCOMPARE(w.pauses.size(), std::size_t(64));
    QCOMPARE(selected(w.list("init_colonne")), QStringLiteral("C"));
}

void MainWindowTest::openCancelledAndUnreadable() {
    Window w;
    click(w.button("Command1"));
    w.action("f_open")->trigger();  // cancelled: only the reset remains
    QCOMPARE(w.file_requests, std::vector<bool>{false});
    QVERIFY(w.captions().join(QString()).isEmpty());
    QCOMPARE(w.edit("Text3")->text(), QStringLiteral("0"));
    QVERIFY(w.errors.empty());

    w.file_answers.push_back("/nonexistent/directory/tour.pcv");
    w.action("f_open")->trigger();
    QCOMPARE(w.errors.size(), std::size_t(1));
    QVERIFY2(w.errors.front().contains(QStringLiteral("tour.pcv")), qPrintable(w.errors.front()));
    QVERIFY(w.pauses.empty());
}

void MainWindowTest::openFileNamedAtStart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("tour.pcv");
    {
        Window saver;
        saver.typeTarget("40");
        click(&saver.square(10));
        click(saver.button("Command1"));
        saver.file_answers.push_back(QFile::encodeName(name).toStdString());
        saver.action("f_save_as")->trigger();
        QVERIFY(QFile::exists(name));
    }
    const auto texts = [](const Window& w) {
        QStringList all;
        for (const char* box : {"Text1", "Text2", "Text3", "Text4", "temps"})
            all << w.edit(box)->text();
        return all;
    };
    const QString missing = dir.filePath("missing.pcv");

    // The same file, and a file that is not there, through "Ouvrir"...
    Window dialog;
    click(dialog.button("Command1"));
    dialog.file_answers.push_back(QFile::encodeName(name).toStdString());
    dialog.action("f_open")->trigger();
    const QStringList dialog_texts = texts(dialog);
    const QStringList dialog_tour = dialog.captions();
    dialog.file_answers.push_back(QFile::encodeName(missing).toStdString());
    dialog.action("f_open")->trigger();

    // ...and named to the window, after a run: the same replay on a board
    // that Reset has emptied, without a dialog.
    Window named;
    click(named.button("Command1"));
    named.form.openFile(name);
    QVERIFY(named.file_requests.empty());
    QVERIFY(named.errors.empty());
    QCOMPARE(named.captions(), dialog_tour);
    QCOMPARE(texts(named), dialog_texts);
    QCOMPARE(named.pauses, std::vector<int>(dialog.pauses.begin(), dialog.pauses.begin() + 64));
    QCOMPARE(selected(named.list("init_colonne")), QStringLiteral("C"));
    QCOMPARE(named.form.logic().state().avance, std::uint64_t{0});
    for (int n = 0; n < kSquares; ++n) QCOMPARE(named.form.logic().state().cases[n].free, kTrue);
    // The dialog offers it next, by its full name, also when it was named
    // relative to the working folder.
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    named.form.openFile(QStringLiteral("tour.pcv"));
    QDir::setCurrent(here);
    QCOMPARE(named.form.lastFileName(), QFileInfo(name).absoluteFilePath());

    named.form.openFile(missing);
    QCOMPARE(named.errors, dialog.errors);
    QVERIFY(named.captions().join(QString()).isEmpty());
    QCOMPARE(named.pauses.size(), std::size_t(128));
}

void MainWindowTest::fileDialogSettings() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Form1 form;  // with the chooser it has by default
    for (bool save : {true, false}) {
        const auto dialog = form.makeFileDialog(save);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Enregistrer sous ..."));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("pcv"));
        QCOMPARE(dialog->nameFilters(), QStringList{"*.pcv"});
        QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    }

    // A name typed without extension gets ".pcv", and the name chosen is
    // offered the next time.
    std::string chosen;
    {
        OnModal type_name([&dir](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->setDirectory(dir.path());
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("essai"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        chosen = form.ops().chooseTourFile(true);
    }
    QCOMPARE(QString::fromStdString(chosen), dir.filePath("essai.pcv"));
    QCOMPARE(form.lastFileName(), dir.filePath("essai.pcv"));
    const auto again = form.makeFileDialog(false);
    QCOMPARE(again->selectedFiles().value(0), dir.filePath("essai.pcv"));

    // Cancelled: an empty name.
    OnModal cancel([](QWidget* modal) { modal->close(); });
    QCOMPARE(form.ops().chooseTourFile(false), std::string());
}

void MainWindowTest::fileErrorBox() {
    Form1 form;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    OnModal read_box([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            icon = box->icon();
        }
        modal->close();
    });
    form.ops().reportFileError("Impossible d'ouvrir le fichier « x.pcv » : introuvable.");
    QCOMPARE(text, QStringLiteral("Impossible d'ouvrir le fichier « x.pcv » : introuvable."));
    QCOMPARE(icon, QMessageBox::Critical);
}

void MainWindowTest::quitAndCloseBox() {
    Window w;
    w.action("f_quit")->trigger();
    QCOMPARE(w.quits, 1);
    // The close box ends the program the same way.
    w.form.close();
    QCOMPARE(w.quits, 2);
}

void MainWindowTest::teardownWithDialogsOpen() {
    auto w = std::make_unique<Window>();
    w->action("f_affich")->trigger();
    w->action("f_find")->trigger();
    const QPointer<OptAffDlg> aff = w->form.optAffDlg();
    const QPointer<OptFindDlg> find = w->form.optFindDlg();
    click(pdc::test::part<WrapCheckBox>(aff, "degrade"));
    click(pdc::test::part<WrapCheckBox>(find, "excentre"));
    find->close();  // by its close box: deleted once the event loop runs again
    // Once the window's members are gone (the client area goes with the
    // children after them), a dialog that still reports a change would
    // reach a logic that no longer exists.
    QObject::connect(w->form.centralWidget(), &QObject::destroyed, [&aff, &find] {
        if (aff) pdc::test::part<WrapCheckBox>(aff, "degrade")->toggle();
        if (find) pdc::test::part<WrapCheckBox>(find, "alea")->toggle();
    });
    w.reset();
    QVERIFY(!aff && !find);
}

int run_main_window_tests(int argc, char** argv) {
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
