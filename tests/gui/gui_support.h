// SPDX-License-Identifier: MIT
#pragma once
// A main window for the GUI tests: shown, with the file dialog, the error
// box, the pause and the end of the program replaced by recorders, so that
// no test opens a real dialog, waits or quits.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <deque>
#include <string>
#include <vector>

#include "board/module1.h"
#include "gui/controls.h"
#include "gui/form1.h"
#include "gui/opt_aff_dlg.h"
#include "gui/opt_find_dlg.h"
#include "gui/square_label.h"
#include "gui/stay_alive.h"
#include "ui/headless_form.h"

namespace pdc::test {

// A control of a window or dialog, by its name in the design.
template <class T = QWidget>
T* part(const QObject* owner, const char* name) {
    T* found = owner->findChild<T*>(QString::fromUtf8(name));
    Q_ASSERT_X(found, "part", name);
    return found;
}

// A square of the board, Label1(n).
inline SquareLabel& square_of(const Form1& form, int n) {
    return *part<SquareLabel>(&form, QStringLiteral("Label1_%1").arg(n).toUtf8().constData());
}

struct Window {
    Form1 form;
    std::vector<int> pauses;
    std::vector<bool> file_requests;  // true: save dialog
    std::deque<std::string> file_answers;
    std::vector<QString> errors;
    int quits = 0;

    Window() {
        form.pause = [this](int ms) { pauses.push_back(ms); };
        form.choose_file = [this](bool save) {
            file_requests.push_back(save);
            if (file_answers.empty()) return std::string();
            std::string name = file_answers.front();
            file_answers.pop_front();
            return name;
        };
        form.show_file_error = [this](const QString& message) { errors.push_back(message); };
        form.end_program = [this] { ++quits; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    SquareLabel& square(int n) const { return square_of(form, n); }
    // The controls of the main window (not of its dialogs).
    QLineEdit* edit(const char* name) const { return part<QLineEdit>(form.centralWidget(), name); }
    QPushButton* button(const char* name) const {
        return part<QPushButton>(form.centralWidget(), name);
    }
    QListWidget* list(const char* name) const {
        return part<QListWidget>(form.centralWidget(), name);
    }
    QCheckBox* check1() const { return part<QCheckBox>(form.centralWidget(), "Check1"); }
    QAction* action(const char* name) const { return part<QAction>(&form, name); }

    QStringList captions() const {
        QStringList all;
        for (int n = 0; n < kSquares; ++n) all << QString::fromStdString(square(n).caption());
        return all;
    }

    // Types a new target into "Objectif" as the user does.
    void typeTarget(const QString& text) {
        QLineEdit* target = edit("Text2");
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Delete);
        QTest::keyClicks(target, text);
    }

    void untickLiveDisplay() {
        if (check1()->isChecked()) QTest::mouseClick(check1(), Qt::LeftButton);
    }
};

inline void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

inline QString selected(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// The same run on the headless form, for comparison: the search options as
// given, the start square and target of the window.
struct HeadlessRun {
    HeadlessForm form;
    HeadlessRun(int start, const std::string& target, bool live, bool intelligent = true,
                bool excentre = true) {
        form.setCheckValue(CheckBox::EarlyDetection, intelligent ? 1 : 0);
        form.setCheckValue(CheckBox::Ordering, excentre ? 1 : 0);
        form.logic().form_load();
        form.setText(TextBox::Target, target);
        form.setCheckValue(CheckBox::LiveDisplay, live ? 1 : 0);
        form.setListIndex(ListBox::StartColumn, start % 8);
        form.setListIndex(ListBox::StartRow, start / 8);
        form.logic().command1_click();
    }
    QStringList captions() const {
        QStringList all;
        for (int n = 0; n < kSquares; ++n) all << QString::fromStdString(form.square(n).caption);
        return all;
    }
};

}  // namespace pdc::test
