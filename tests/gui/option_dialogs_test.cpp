// SPDX-License-Identifier: MIT
// The option dialogs: loaded hidden at start-up, shown modeless from the
// menu, their restore points under "OK" and "Annuler", the slider's click,
// the close box, the keyboard.

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/controls.h"
#include "gui_support.h"

using namespace pdc;
using pdc::test::click;
using pdc::test::HeadlessRun;
using pdc::test::Window;

namespace {

// Sets the slider the way a user would, with a left click at the handle's centre for the wanted
// value. setValue() is no substitute here: as sliderOkThenCancel shows, a value set by the program
// leaves delay_ms untouched, while a click recomputes it.
void click_slider_at(SpeedSlider* slider, int value) {
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, slider->handleCentre(value));
}

// The pointer is read after the menu action, not before, because the action builds a new dialog
// when the previous one was closed. Q_ASSERT stands in for QVERIFY, whose bare return on failure
// does not fit a function that returns a value. The reference dies with the dialog, so it must not
// be used once close() has been called.
OptAffDlg& show_aff(Window& w) {
    w.action("f_affich")->trigger();
    OptAffDlg* dialog = w.form.optAffDlg();
    Q_ASSERT(dialog);
    return *dialog;
}

OptFindDlg& show_find(Window& w) {
    w.action("f_find")->trigger();
    OptFindDlg* dialog = w.form.optFindDlg();
    Q_ASSERT(dialog);
    return *dialog;
}

// Returns the object names met by pressing Tab, starting with first itself, so count includes it.
// The focus chain is circular: asking for one name more than there are tab stops brings the first
// name round again, which proves that the list is complete and closed.
QStringList tab_chain(QWidget* first, int count) {
    QStringList names{first->objectName()};
    QWidget* at = first;
    while (names.size() < count) {
        // The chain also holds widgets that Tab skips, such as frames and the dialog itself. They
        // are stepped over until one accepts Tab focus, so at least one such widget must exist in
        // the chain or the loop would not end.
        do {
            at = at->nextInFocusChain();
        } while (!(at->focusPolicy() & Qt::TabFocus));
        names << at->objectName();
    }
    return names;
}

}  // namespace

// QTest runs the private slots in declaration order and calls a slot named with the suffix _data
// first to fill the rows of its namesake. Each test, and each row, builds its own Window, so no
// option set in one can leak into the next. Q_OBJECT in a .cpp file is what makes the .moc include
// at the end necessary.
class OptionDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void loadedHiddenAtStartUp();
    void layout_data();
    void layout();
    void tabOrder();
    void shownModeless();
    void cancelRightAfterStartUpChangesNothing();
    void sliderClick_data();
    void sliderClick();
    void sliderOkThenCancel();
    void degradeCancelAndOk();
    void searchOptionsCancel();
    void aleaReinitialises();
    void intelligentOffWhileOpen();
    void closeBoxDestroysDisplayOptions();
    void closeBoxDestroysSearchOptions();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
};

void OptionDialogsTest::loadedHiddenAtStartUp() {
    Window w;
    OptAffDlg* aff = w.form.optAffDlg();
    OptFindDlg* find = w.form.optFindDlg();
    QVERIFY(aff && find);
    QVERIFY(!aff->isVisible() && !find->isVisible());
    QCOMPARE(aff->windowTitle(), QStringLiteral("Options générales"));
    QCOMPARE(find->windowTitle(), QStringLiteral("Options de recherche"));
    // QCOMPARE needs the same type on both sides, hence the int16_t around the literals compared
    // with flags and restore points.
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(1));
    // The delay belongs to slider position 5: the values in these tests follow (6 - position) *
    // 300, here 1 * 300 = 300 ms.
    QCOMPARE(w.form.logic().state().delay_ms, 300);
    QCOMPARE(pdc::test::part<SpeedSlider>(aff, "Slider1")->value(), 5);
    // The restore points are already filled at load, before any "OK". An early "Annuler" therefore
    // has real values to go back to.
    QCOMPARE(aff->saved_slider, 5);
    QCOMPARE(aff->saved_degrade, std::int16_t(1));
    QVERIFY(pdc::test::part<WrapCheckBox>(find, "intelligent")->isChecked() &&
            pdc::test::part<WrapCheckBox>(find, "excentre")->isChecked());
    QVERIFY(!pdc::test::part<WrapCheckBox>(find, "alea")->isChecked());
    QCOMPARE(find->saved_intelligent, std::int16_t(1));
    QCOMPARE(find->saved_alea, std::int16_t(0));
    QCOMPARE(find->saved_excentre, std::int16_t(1));
    QCOMPARE(pdc::test::part<WrapCheckBox>(aff, "degrade")->text(),
             QStringLiteral("Dégradé de couleurs"));
    QCOMPARE(pdc::test::part<QGroupBox>(aff, "Frame1")->title(),
             QStringLiteral("Vitesse de déplacement"));
    QCOMPARE(pdc::test::part<WrapCheckBox>(find, "intelligent")->text(),
             QStringLiteral("Détection précoce des blocages"));
    QCOMPARE(pdc::test::part<WrapCheckBox>(find, "alea")->text(),
             QStringLiteral("Avance aléatoire"));
    QCOMPARE(pdc::test::part<WrapCheckBox>(find, "excentre")->text(),
             QStringLiteral("favoriser les cases excentrées"));
    QCOMPARE(pdc::test::part<QPushButton>(aff, "OKButton")->text(), QStringLiteral("OK"));
    QCOMPARE(pdc::test::part<QPushButton>(find, "CancelButton")->text(), QStringLiteral("Annuler"));
    QCOMPARE(pdc::test::part<SpeedSlider>(aff, "Slider1")->minimum(), 0);
    QCOMPARE(pdc::test::part<SpeedSlider>(aff, "Slider1")->maximum(), 10);
}

void OptionDialogsTest::layout_data() {
    QTest::addColumn<bool>("display");  // OptAffDlg, else OptFindDlg
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // An empty name selects the dialog itself. The display column is needed as well as the name,
    // since both dialogs own buttons with the same object names.
    QTest::newRow("OptAffDlg") << true << "" << QRect(0, 0, 294, 156);
    QTest::newRow("degrade") << true << "degrade" << QRect(24, 8, 161, 41);
    QTest::newRow("Frame1") << true << "Frame1" << QRect(16, 56, 169, 73);
    // Geometry is relative to the parent, so this rectangle is measured inside Frame1 and not from
    // the dialog's corner.
    QTest::newRow("Slider1 in Frame1") << true << "Slider1" << QRect(16, 40, 137, 25);
    QTest::newRow("aff OKButton") << true << "OKButton" << QRect(208, 24, 81, 25);
    QTest::newRow("OptFindDlg") << false << "" << QRect(0, 0, 321, 158);
    QTest::newRow("intelligent") << false << "intelligent" << QRect(24, 56, 113, 37);
    QTest::newRow("alea") << false << "alea" << QRect(24, 24, 145, 17);
    QTest::newRow("excentre") << false << "excentre" << QRect(24, 112, 105, 25);
    QTest::newRow("find CancelButton") << false << "CancelButton" << QRect(216, 64, 81, 25);
}

void OptionDialogsTest::layout() {
    QFETCH(bool, display);
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    Window w;
    QWidget* dialog = display ? static_cast<QWidget*>(w.form.optAffDlg()) : w.form.optFindDlg();
    // findChild searches recursively, which is how Slider1 is found although it sits one level
    // down, in Frame1.
    QWidget* control = name.isEmpty() ? dialog : dialog->findChild<QWidget*>(name);
    QVERIFY(control);
    // For the dialog only the size is compared, with the origin forced to 0,0, because its place
    // on the screen is not part of the layout.
    const QRect got = name.isEmpty() ? QRect(QPoint(0, 0), dialog->size()) : control->geometry();
    QCOMPARE(got, rect);
}

void OptionDialogsTest::tabOrder() {
    Window w;
    OptAffDlg* aff = w.form.optAffDlg();
    // Four tab stops, five names: the repeated OKButton at the end shows the wrap. The search
    // dialog below has five stops and asks for six.
    QCOMPARE(tab_chain(pdc::test::part<QPushButton>(aff, "OKButton"), 5),
             (QStringList{"OKButton", "CancelButton", "degrade", "Slider1", "OKButton"}));
    OptFindDlg* find = w.form.optFindDlg();
    QCOMPARE(tab_chain(pdc::test::part<WrapCheckBox>(find, "intelligent"), 6),
             (QStringList{"intelligent", "alea", "excentre", "CancelButton", "OKButton",
                          "intelligent"}));
}

void OptionDialogsTest::shownModeless() {
    Window w;
    OptAffDlg* before = w.form.optAffDlg();
    OptAffDlg& aff = show_aff(w);
    // The menu shows the instance loaded at start-up and does not build a second one.
    QCOMPARE(&aff, before);
    QVERIFY(aff.isVisible());
    QCOMPARE(aff.windowModality(), Qt::NonModal);
    OptFindDlg& find = show_find(w);
    QVERIFY(find.isVisible());
    QCOMPARE(find.windowModality(), Qt::NonModal);
    // The main window stays usable, and the menu shows the same dialog again.
    click(&w.square(9));
    // The click on the square got through to the main window and moved the start column to index
    // 1, which a modal dialog would have prevented.
    QCOMPARE(w.form.ops().listIndex(ListBox::StartColumn), 1);
    QCOMPARE(&show_aff(w), before);
}

// Covers "Annuler" with no "OK" before it: the restore points must hold the start-up values, or
// the boxes and the slider would jump to something else here.
void OptionDialogsTest::cancelRightAfterStartUpChangesNothing() {
    Window w;
    OptAffDlg& aff = show_aff(w);
    click(pdc::test::part<QPushButton>(&aff, "CancelButton"));
    QVERIFY(!aff.isVisible());
    QCOMPARE(pdc::test::part<SpeedSlider>(&aff, "Slider1")->value(), 5);
    QVERIFY(pdc::test::part<WrapCheckBox>(&aff, "degrade")->isChecked());
    OptFindDlg& find = show_find(w);
    click(pdc::test::part<QPushButton>(&find, "CancelButton"));
    QVERIFY(!find.isVisible());
    QVERIFY(pdc::test::part<WrapCheckBox>(&find, "intelligent")->isChecked() &&
            pdc::test::part<WrapCheckBox>(&find, "excentre")->isChecked());
    QVERIFY(!pdc::test::part<WrapCheckBox>(&find, "alea")->isChecked());
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(1));
    QCOMPARE(w.form.logic().state().delay_ms, 300);
}

void OptionDialogsTest::sliderClick_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("delay");
    // The rows follow (6 - position) * 300: 6 * 300 = 1800 at position 0, 3 * 300 = 900 at 3, zero
    // at 6, and -4 * 300 = -1200 at 10. The sign change at 6 is the edge that matters to the
    // replay.
    QTest::newRow("0, slowest") << 0 << 1800;
    QTest::newRow("3") << 3 << 900;
    QTest::newRow("6, no pause") << 6 << 0;
    QTest::newRow("10, negative") << 10 << -1200;
}

void OptionDialogsTest::sliderClick() {
    QFETCH(int, position);
    QFETCH(int, delay);
    Window w;
    OptAffDlg& aff = show_aff(w);
    click_slider_at(pdc::test::part<SpeedSlider>(&aff, "Slider1"), position);
    QCOMPARE(pdc::test::part<SpeedSlider>(&aff, "Slider1")->value(), position);
    QCOMPARE(w.form.logic().state().delay_ms, delay);
    // The next replay uses it with the dialog still open; a negative delay
    // means no pause at all.
    click(w.button("progress"));
    // A positive delay must give exactly 64 pauses, all of that length. Zero and negative delays
    // must both record none, so a negative value never reaches the pause.
    if (delay > 0)
        QCOMPARE(w.pauses, std::vector<int>(64, delay));
    else
        QVERIFY(w.pauses.empty());
}

void OptionDialogsTest::sliderOkThenCancel() {
    Window w;
    OptAffDlg& aff = show_aff(w);
    click_slider_at(pdc::test::part<SpeedSlider>(&aff, "Slider1"), 3);
    click(pdc::test::part<QPushButton>(&aff, "OKButton"));
    QVERIFY(!aff.isVisible());
    // "OK" moves the restore point from 5 to 3, and the "Annuler" further down must return to this
    // 3, not to the start-up value.
    QCOMPARE(aff.saved_slider, 3);

    show_aff(w);
    click_slider_at(pdc::test::part<SpeedSlider>(&aff, "Slider1"), 1);
    QCOMPARE(w.form.logic().state().delay_ms, 1500);
    click(pdc::test::part<QPushButton>(&aff, "CancelButton"));
    // The slider is back at 3, but moving it from the program recomputes
    // nothing: the delay is still that of the last click.
    QCOMPARE(pdc::test::part<SpeedSlider>(&aff, "Slider1")->value(), 3);
    // Position 3 would mean 900 ms, but the last click was on 1, so (6 - 1) * 300 = 1500 stays.
    // After a cancel the slider and the delay may thus disagree, and this test pins that
    // behaviour.
    QCOMPARE(w.form.logic().state().delay_ms, 1500);
    // Neither does a value set by the program.
    pdc::test::part<SpeedSlider>(&aff, "Slider1")->setValue(8);
    QCOMPARE(w.form.logic().state().delay_ms, 1500);
}

void OptionDialogsTest::degradeCancelAndOk() {
    Window w;
    OptAffDlg& aff = show_aff(w);
    click(pdc::test::part<WrapCheckBox>(&aff, "degrade"));
    QVERIFY(!pdc::test::part<WrapCheckBox>(&aff, "degrade")->isChecked());
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(0));
    click(pdc::test::part<QPushButton>(&aff, "CancelButton"));
    QVERIFY(pdc::test::part<WrapCheckBox>(&aff, "degrade")->isChecked());
    // Unlike the slider's delay, the gradient flag follows the box when "Annuler" puts it back.
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(1));

    show_aff(w);
    click(pdc::test::part<WrapCheckBox>(&aff, "degrade"));
    click(pdc::test::part<QPushButton>(&aff, "OKButton"));
    QVERIFY(!pdc::test::part<WrapCheckBox>(&aff, "degrade")->isChecked());
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(0));
    // Reopened and cancelled without a change: the box must stay off, which shows that "OK" stored
    // the unchecked state as the new restore point.
    show_aff(w);
    click(pdc::test::part<QPushButton>(&aff, "CancelButton"));
    QVERIFY(!pdc::test::part<WrapCheckBox>(&aff, "degrade")->isChecked());
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(0));
}

void OptionDialogsTest::searchOptionsCancel() {
    Window w;
    OptFindDlg& find = show_find(w);
    click(pdc::test::part<WrapCheckBox>(&find, "intelligent"));
    click(pdc::test::part<WrapCheckBox>(&find, "excentre"));
    // Clicks take effect at once, before "OK". The form reads the live boxes, with intelligent
    // behind EarlyDetection and excentre behind Ordering.
    QCOMPARE(w.form.ops().checkValue(CheckBox::EarlyDetection), 0);
    QCOMPARE(w.form.ops().checkValue(CheckBox::Ordering), 0);
    click(pdc::test::part<QPushButton>(&find, "CancelButton"));
    QCOMPARE(w.form.ops().checkValue(CheckBox::EarlyDetection), 1);
    QCOMPARE(w.form.ops().checkValue(CheckBox::Ordering), 1);

    show_find(w);
    click(pdc::test::part<WrapCheckBox>(&find, "excentre"));
    click(pdc::test::part<QPushButton>(&find, "OKButton"));
    QCOMPARE(find.saved_excentre, std::int16_t(0));
    show_find(w);
    click(pdc::test::part<QPushButton>(&find, "CancelButton"));
    // The restore point is now 0, so this "Annuler" leaves the box off, whereas the first one
    // turned it back on.
    QCOMPARE(w.form.ops().checkValue(CheckBox::Ordering), 0);
}

void OptionDialogsTest::aleaReinitialises() {
    Window w;
    w.typeTarget("30");
    click(w.button("Command1"));
    const QStringList tour = w.captions();
    // The counter must be non-zero before the box is clicked, otherwise the zeros checked below
    // would prove no reset.
    QVERIFY(w.edit("Text3")->text() != QStringLiteral("0"));

    OptFindDlg& find = show_find(w);
    click(pdc::test::part<WrapCheckBox>(&find, "alea"));
    QVERIFY(pdc::test::part<WrapCheckBox>(&find, "alea")->isChecked());
    // init_board ran: counters and time are reset, the squares keep their look.
    for (QLineEdit* box : {w.edit("Text1"), w.edit("Text3"), w.edit("Text4")})
        QCOMPARE(box->text(), QStringLiteral("0"));
    QCOMPARE(w.edit("temps")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w.form.logic().state().avance, std::uint64_t{0});
    QCOMPARE(w.captions(), tour);

    // An "Annuler" that changes the box runs it again.
    click(w.button("Command1"));
    QVERIFY(w.edit("Text3")->text() != QStringLiteral("0"));
    // The restore point of alea is still unchecked because "OK" was never pressed. "Annuler"
    // therefore flips the box, and that change resets the counters just as a click does.
    click(pdc::test::part<QPushButton>(&find, "CancelButton"));
    QVERIFY(!pdc::test::part<WrapCheckBox>(&find, "alea")->isChecked());
    QCOMPARE(w.edit("Text3")->text(), QStringLiteral("0"));
    QCOMPARE(w.form.logic().state().avance, std::uint64_t{0});
    // The box does not change the search.
    click(w.button("Command1"));
    QCOMPARE(w.captions(), tour);
}

// The option is never confirmed with "OK": a search started while the dialog is open must already
// use the unchecked box. The reference is a headless run with the same target, compared by its
// captions and its forward counter.
void OptionDialogsTest::intelligentOffWhileOpen() {
    Window w;
    w.typeTarget("40");
    OptFindDlg& find = show_find(w);
    click(pdc::test::part<WrapCheckBox>(&find, "intelligent"));
    click(w.button("Command1"));
    QVERIFY(find.isVisible());
    QCOMPARE(w.form.logic().state().detect_flag, std::int16_t(0));
    const HeadlessRun expected(0, "40", true, false);
    QCOMPARE(w.captions(), expected.captions());
    QCOMPARE(w.edit("Text3")->text().toStdString(), expected.form.text(TextBox::Forward));
}

void OptionDialogsTest::closeBoxDestroysDisplayOptions() {
    Window w;
    OptAffDlg& aff = show_aff(w);
    // A QPointer turns null when its object is destroyed, so it can still be asked about the
    // dialog after close(), when the plain reference aff may dangle.
    QPointer<OptAffDlg> old(&aff);
    click_slider_at(pdc::test::part<SpeedSlider>(&aff, "Slider1"), 1);
    click(pdc::test::part<WrapCheckBox>(&aff, "degrade"));
    aff.close();
    QVERIFY(!w.form.optAffDlg());
    // The form forgets the dialog at once, but the object itself may be deleted later from the
    // event loop. QTRY_VERIFY keeps processing events until that has happened or its timeout
    // expires.
    QTRY_VERIFY(old.isNull());
    // The globals keep their last values while the dialog is gone.
    QCOMPARE(w.form.logic().state().delay_ms, 1500);
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(0));

    OptAffDlg& fresh = show_aff(w);
    QVERIFY(fresh.isVisible());
    QCOMPARE(pdc::test::part<SpeedSlider>(&fresh, "Slider1")->value(), 5);
    QVERIFY(pdc::test::part<WrapCheckBox>(&fresh, "degrade")->isChecked());
    // Building the new dialog also writes the globals again: the delay goes from 1500 back to 300
    // and the flag from 0 to 1. Closing the box thus discards the user's settings, but only at the
    // next showing.
    QCOMPARE(w.form.logic().state().delay_ms, 300);
    QCOMPARE(w.form.logic().state().gradient_flag, std::int16_t(1));
}

void OptionDialogsTest::closeBoxDestroysSearchOptions() {
    Window w;
    OptFindDlg& find = show_find(w);
    click(pdc::test::part<WrapCheckBox>(&find, "intelligent"));
    click(pdc::test::part<WrapCheckBox>(&find, "alea"));
    find.close();
    QVERIFY(!w.form.optFindDlg());
    // The next init_board creates it afresh, hidden, with its initial values.
    click(w.button("reset"));
    OptFindDlg* fresh = w.form.optFindDlg();
    QVERIFY(fresh);
    QVERIFY(!fresh->isVisible());
    QVERIFY(pdc::test::part<WrapCheckBox>(fresh, "intelligent")->isChecked() &&
            pdc::test::part<WrapCheckBox>(fresh, "excentre")->isChecked());
    QVERIFY(!pdc::test::part<WrapCheckBox>(fresh, "alea")->isChecked());
    QCOMPARE(fresh->saved_intelligent, std::int16_t(1));

    // Reading a box creates it as well.
    fresh->close();
    // Confirms that the dialog is gone before the read, so the pointer found after checkValue can
    // only come from that call. The value read is the initial 1.
    QVERIFY(!w.form.optFindDlg());
    QCOMPARE(w.form.ops().checkValue(CheckBox::EarlyDetection), 1);
    QVERIFY(w.form.optFindDlg());
}

void OptionDialogsTest::enterAndEscapeDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("hides");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << false;
    // The counter-example: Space presses a focused button, so this row proves that key events do
    // reach the dialog and that the other rows are not passing for lack of input.
    QTest::newRow("Space, on the focused button") << int(Qt::Key_Space) << true;
}

void OptionDialogsTest::enterAndEscapeDoNothing() {
    QFETCH(int, key);
    QFETCH(bool, hides);
    Window w;
    for (QWidget* dialog :
         {static_cast<QWidget*>(&show_aff(w)), static_cast<QWidget*>(&show_find(w))}) {
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
        // QDialog normally lets Return and Enter press a default button, and push buttons inside
        // it become autoDefault on their own. Both properties must be off for these keys to do
        // nothing.
        QVERIFY(!ok->autoDefault() && !ok->isDefault());
        QSignalSpy clicks(ok, &QPushButton::clicked);
        QTest::keyClick(ok, static_cast<Qt::Key>(key));
        QCOMPARE(clicks.count(), hides ? 1 : 0);
        QCOMPARE(dialog->isVisible(), !hides);
        // The same key is sent to the dialog itself, where QDialog would normally take Escape as a
        // reject. In the Space row the dialog is already hidden and must stay so.
        QTest::keyClick(dialog, static_cast<Qt::Key>(key));
        QCOMPARE(dialog->isVisible(), !hides);
    }
}

// Returns the qExec result, which is zero when all tests pass. It creates no application object,
// so the caller must have a QApplication in place before the tests build their widgets.
int run_option_dialogs_tests(int argc, char** argv) {
    OptionDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "option_dialogs_test.moc"
