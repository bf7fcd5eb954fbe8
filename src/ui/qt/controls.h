#pragma once
// Controls that behave as the form designs expect where the stock Qt ones do
// not: buttons and check boxes whose captions wrap onto several lines when
// they do not fit on one, and the speed slider, which reports a click.

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

namespace pdc {

// A command button whose caption wraps at word boundaries.
class WrapButton final : public QPushButton {
    Q_OBJECT
public:
    WrapButton(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A check box whose caption wraps beside the box, vertically centred; the
// whole control answers a click.
class WrapCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    WrapCheckBox(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// A horizontal slider that jumps to where it is clicked and emits clicked()
// when the mouse button is released on it, or after a key has moved it.
// Setting its value from the program emits nothing.
class SpeedSlider final : public QSlider {
    Q_OBJECT
public:
    explicit SpeedSlider(QWidget* parent);
    // Where the middle of the handle stands at the given value.
    QPoint handleCentre(int value) const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The groove and the handle as the style lays them out now.
    struct Layout {
        QRect groove;
        QRect handle;
        bool upside_down = false;
    };
    Layout layout() const;
    int valueAt(QPoint pos) const;
};

}  // namespace pdc
