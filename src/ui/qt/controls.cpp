/*
 * Draws button and check-box captions that wrap, and makes a slider jump to the pointer. The two
 * wrapping controls let the style paint its own parts and then draw the caption themselves with
 * word wrap. The slider converts between pixels and values through one shared layout, read from
 * the style at each call, so a change of size or style needs no update. Its mouse and key handlers
 * let QSlider do the normal work and add the jump before it or clicked() after it.
 */
#include "ui/qt/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QStylePainter>

namespace pdc {

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    setAutoDefault(false);
    setDefault(false);
}

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The style would draw the caption on one line, so it paints the button without text; the
    // caption is put back before the contents area is asked for.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    option.text = caption;
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown()) {
        // A pressed button moves its caption by the style's own shift, which the style can no
        // longer do for text it was not given.
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    p.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(),
                   isEnabled(), caption, QPalette::ButtonText);
}

WrapCheckBox::WrapCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void WrapCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The indicator gets a copy with its own rectangle; option keeps the full one, from which the
    // contents area is worked out below.
    QStyleOptionButton box = option;
    box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
    const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    p.drawItemText(area, flags, palette(), isEnabled(), option.text, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The frame follows the wrapped text rather than the whole area, clipped to it and then
        // widened by one pixel on each side.
        focus.rect = p.fontMetrics().boundingRect(area, flags, option.text).intersected(area);
        focus.rect.adjust(-1, 0, 1, 0);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrapCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

SpeedSlider::SpeedSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setSingleStep(1);
    setPageStep(1);
}

SpeedSlider::Layout SpeedSlider::layout() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this),
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this),
            option.upsideDown};
}

int SpeedSlider::valueAt(QPoint pos) const {
    const Layout l = layout();
    // The handle's left edge travels over the groove less one handle width, hence the half handle
    // taken off to centre it on the pointer. With a groove at 0 of width 110, a handle of 10 and
    // values 0 to 10, x = 55 gives 50 out of 100, so 5. Positions beyond either end give the end
    // value.
    return QStyle::sliderValueFromPosition(minimum(), maximum(),
                                           pos.x() - l.groove.x() - l.handle.width() / 2,
                                           l.groove.width() - l.handle.width(), l.upside_down);
}

QPoint SpeedSlider::handleCentre(int value) const {
    const Layout l = layout();
    // The inverse of valueAt: value 5 in the same layout gives 50, and adding half a handle gives
    // 55.
    const int x = QStyle::sliderPositionFromValue(
        minimum(), maximum(), value, l.groove.width() - l.handle.width(), l.upside_down);
    return QPoint(l.groove.x() + x + l.handle.width() / 2, l.handle.center().y());
}

void SpeedSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // Off the handle, the handle comes under the pointer first, so that a
        // click sets the value at once and a press can go on as a drag.
        if (!handle.contains(event->position().toPoint()))
            setSliderPosition(valueAt(event->position().toPoint()));
    }
    QSlider::mousePressEvent(event);
}

void SpeedSlider::mouseReleaseEvent(QMouseEvent* event) {
    // QSlider finishes the drag first, so a receiver of clicked() reads the final value.
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

void SpeedSlider::keyPressEvent(QKeyEvent* event) {
    const int before = value();
    QSlider::keyPressEvent(event);
    // A key that moves nothing, such as an arrow at the end of the range, emits nothing.
    if (value() != before) emit clicked();
}

}  // namespace pdc
