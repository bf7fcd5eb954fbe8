// SPDX-License-Identifier: MIT
#include "gui/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPushButton>

#include "board/squares.h"
#include "gui/square_label.h"
#include "gui/stay_alive.h"

namespace pdc {

namespace {

// A square: a label whose name tells where it is and what it shows.
class SquareAccessible final : public QAccessibleWidget {
public:
    explicit SquareAccessible(SquareLabel* square)
        : QAccessibleWidget(square, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* square = static_cast<const SquareLabel*>(widget());
        switch (t) {
            case QAccessible::Name:
                return square_accessible_name(square->index(),
                                              QString::fromStdString(square->caption()));
            case QAccessible::Value:
                return QString::fromStdString(square->caption());
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

// "&Quitter" reads "Quitter"; "&&" stands for "&".
QString without_access_key(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

// True while the window of widget works: input to it goes nowhere.
bool deaf(const QWidget* widget) {
    const StayAlive* alive = StayAlive::of(widget);
    return alive && alive->working();
}

// A window whose handlers may hold the thread: busy while it shows so.
class WorkingWindowAccessible final : public QAccessibleWidget {
public:
    explicit WorkingWindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const StayAlive* alive = StayAlive::of(widget());
        if (alive && alive->showsBusy()) state.busy = true;
        return state;
    }
};

// A push button or a check box: named by its caption (without the "&" of
// an access key) unless it has a name of its own, pressed or toggled as Qt's
// own description does, except while its window works.
class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {}

    QAccessible::Role role() const override {
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return without_access_key(button()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* b = button();
        state.checkable = b->isCheckable();
        state.checked = b->isChecked();
        state.pressed = b->isDown();
        if (const auto* push = qobject_cast<const QPushButton*>(b))
            state.defaultButton = push->isDefault();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        // While the window works, a screen reader's press goes nowhere, as
        // a click does.
        if (!widget()->isEnabled() || deaf(widget())) return;
        if (action == pressAction())
            button()->animateClick();
        else if (action == toggleAction())
            button()->toggle();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* describe(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(SquareLabel::staticMetaObject.className()))
        if (auto* square = qobject_cast<SquareLabel*>(object)) return new SquareAccessible(square);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !StayAlive::of(widget)) return nullptr;
    // Asked with the object's own class first: the program's buttons and
    // check boxes, and the stock ones of its windows.
    static const QStringList buttons = {QStringLiteral("pdc::WrapButton"),
                                        QStringLiteral("pdc::WrapCheckBox"),
                                        QStringLiteral("QPushButton"), QStringLiteral("QCheckBox")};
    if (buttons.contains(class_name))
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new ButtonAccessible(button);
    if (widget->isWindow() && widget->findChild<StayAlive*>(QString(), Qt::FindDirectChildrenOnly))
        return new WorkingWindowAccessible(widget);
    return nullptr;
}

}  // namespace

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

QString square_accessible_name(int n, const QString& caption) {
    const QString where = QString::fromStdString(square_name(n));
    return caption.isEmpty() ? where : where + QStringLiteral(" : ") + caption;
}

}  // namespace pdc
