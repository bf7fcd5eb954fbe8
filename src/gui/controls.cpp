// SPDX-License-Identifier: MIT
#include "gui/controls.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include "gui/native_blit.h"

namespace pdc {

namespace {
// Enough for every step number of a run, and then some.
constexpr qsizetype kKeptPictures = 128;
}  // namespace

TextBoxEdit::TextBoxEdit(const QString& text, std::shared_ptr<NativeBlit> blit, QWidget* parent)
    : QLineEdit(text, parent), blit_(std::move(blit)) {
    connect(this, &QLineEdit::textChanged, this, [this] { unpainted_ = true; });
    if (!blit_) return;
    twin_ = std::make_unique<QLineEdit>();
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
}

TextBoxEdit::~TextBoxEdit() = default;

bool TextBoxEdit::paintsNatively() const {
    return blit_ != nullptr && testAttribute(Qt::WA_PaintOnScreen);
}

QPaintEngine* TextBoxEdit::paintEngine() const {
    return paintsNatively() ? nullptr : QLineEdit::paintEngine();
}

const QImage& TextBoxEdit::picture() {
    const QString shown = text();
    const auto kept = drawn_.constFind(shown);
    if (kept != drawn_.constEnd()) return *kept;
    // The twin is no window's active one: it gets this box's colours in
    // every group.
    QPalette colours = palette();
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        colours.setBrush(QPalette::All, r, palette().brush(group, r));
    }
    twin_->setPalette(colours);
    twin_->setFont(font());
    twin_->setAlignment(alignment());
    twin_->setFrame(hasFrame());
    twin_->setReadOnly(isReadOnly());
    twin_->setEnabled(isEnabled());
    twin_->setLayoutDirection(layoutDirection());
    twin_->resize(size());
    twin_->setText(shown);
    twin_->setCursorPosition(cursorPosition());
    QImage image(size(), QImage::Format_RGB32);
    twin_->render(&image);
    if (drawn_.size() >= kKeptPictures) drawn_.clear();
    return *drawn_.insert(shown, image);
}

void TextBoxEdit::paintEvent(QPaintEvent* event) {
    // Painting for the screen is not redirected (native window) or is
    // redirected to the window's backing store; QWidget::grab and render
    // redirect to their own device and leave the screen as it was.
    QPaintDevice* target = redirected(nullptr);
    if (!target || (backingStore() && target == backingStore()->paintDevice())) unpainted_ = false;
    if (!paintsNatively() || target) {
        QLineEdit::paintEvent(event);
        return;
    }
    blit_->put(internalWinId(), picture());
}

void TextBoxEdit::focusInEvent(QFocusEvent* event) {
    if (blit_) setAttribute(Qt::WA_PaintOnScreen, false);
    QLineEdit::focusInEvent(event);
    update();
}

void TextBoxEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (blit_) {
        // Qt flushes what the window's backing store holds of the box to its
        // native window now and then (an update still pending from the
        // focused box, typing, the cursor's blink): that must be the look
        // without the focus, not the focus frame, the selection and the
        // cursor of the last paint with it. Painting there now also takes
        // every update already queued for the backing store.
        repaint();
        setAttribute(Qt::WA_PaintOnScreen, true);
    }
    update();
}

void TextBoxEdit::changeEvent(QEvent* event) {
    // A change of font, palette, style, state or active window changes the look.
    drawn_.clear();
    QLineEdit::changeEvent(event);
}

void TextBoxEdit::resizeEvent(QResizeEvent* event) {
    drawn_.clear();
    QLineEdit::resizeEvent(event);
}

WrapButton::WrapButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    option.text = caption;
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown()) {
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
    QStyleOptionButton box = option;
    box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
    const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    p.drawItemText(area, flags, palette(), isEnabled(), option.text, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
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
    return QStyle::sliderValueFromPosition(minimum(), maximum(),
                                           pos.x() - l.groove.x() - l.handle.width() / 2,
                                           l.groove.width() - l.handle.width(), l.upside_down);
}

QPoint SpeedSlider::handleCentre(int value) const {
    const Layout l = layout();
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
    QSlider::mouseReleaseEvent(event);
    // A click is a press and a release on the slider: a release elsewhere,
    // after the pointer has left it, is none.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void SpeedSlider::keyPressEvent(QKeyEvent* event) {
    const int before = value();
    QSlider::keyPressEvent(event);
    if (value() != before) emit clicked();
}

}  // namespace pdc
