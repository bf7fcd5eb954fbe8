// SPDX-License-Identifier: MIT
#pragma once
// Controls that behave as the form designs expect where the stock Qt ones do
// not: buttons and check boxes whose captions wrap onto several lines when
// they do not fit on one, the speed slider, which reports a click, and the
// text boxes, which a run refreshes while it holds the window.

#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <memory>

namespace pdc {

class NativeBlit;

// A text box that, given a NativeBlit, owns a native window and, while it
// does not have the focus, shows a picture of itself sent in one request, as
// the squares do: a search refreshes "indice max" dozens of times in a
// fraction of a second, and a repaint through the window's backing store
// waits for a round trip to the X server each time. The pictures are drawn by
// a hidden twin line edit with the same text, font, alignment, palette and
// size (a widget cannot draw itself into an image while it paints), and kept
// per text, since a run goes through the same step numbers every time. With
// the focus, where a cursor and a selection are shown, and without a blit, it
// paints as a plain QLineEdit.
class TextBoxEdit final : public QLineEdit {
    Q_OBJECT
public:
    TextBoxEdit(const QString& text, std::shared_ptr<NativeBlit> blit, QWidget* parent);
    ~TextBoxEdit() override;
    // True while the box shows pictures sent to its own window.
    bool paintsNatively() const;
    // True when the text changed since the box was last painted on screen (a
    // picture taken of it with grab() does not count).
    bool unpainted() const { return unpainted_; }
    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const QImage& picture();
    const std::shared_ptr<NativeBlit> blit_;
    bool unpainted_ = true;
    std::unique_ptr<QLineEdit> twin_;
    QHash<QString, QImage> drawn_;
};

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
// when the mouse button is released on it (not elsewhere after a drag), or
// after a key has moved it.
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
