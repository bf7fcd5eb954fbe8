// SPDX-License-Identifier: MIT
#include "gui/accessibility.h"

#include <QAccessibleWidget>

#include "gui/square_label.h"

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

QAccessibleInterface* describe(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(SquareLabel::staticMetaObject.className()))
        if (auto* square = qobject_cast<SquareLabel*>(object)) return new SquareAccessible(square);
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
    const QString where = QString(QChar(u'a' + n % 8)) + QChar(u'1' + n / 8);
    return caption.isEmpty() ? where : where + QStringLiteral(" : ") + caption;
}

}  // namespace pdc
