// SPDX-License-Identifier: MIT
#include "gui/square_label.h"

#include <QAccessible>
#include <QBackingStore>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <functional>

#include "gui/look.h"
#include "gui/native_blit.h"

namespace pdc {

namespace {
// Enough for every caption and colour a run and the gradient can produce;
// past it the cache starts afresh rather than grow without end.
constexpr std::size_t kCacheLimit = 4096;
}  // namespace

// Draws board squares and shows them, with the drawing shared through a cache and the state kept
// in each widget. A setter stores the new value and marks the square, but schedules no repaint;
// the caller must ask for one. The paint event then fetches a picture if the old one no longer
// fits and sends it either straight to the native window or through QPainter. Two flags follow
// this path, one for the picture and one for the screen.
SquareArt::SquareArt(const QFont& font) : font_(font) {}

std::size_t SquareArt::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = std::hash<std::string>{}(k.caption);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(k.fore);
    mix(k.back);
    // Width goes in the high half and height in the low one, so 20 by 30 and 30 by 20 enter the
    // hash as different numbers.
    mix(static_cast<std::size_t>(k.width) << 32 | static_cast<std::size_t>(k.height));
    mix(static_cast<std::size_t>(k.ratio));
    return h;
}

QImage SquareArt::image(const std::string& caption, QRgb fore, QRgb back, QSize size, qreal ratio) {
    // The ratio becomes a whole number, 1.25 giving 125, so that keys compare exactly and tiny
    // floating-point differences share one picture.
    Key key{caption,      fore,          back,
            size.width(), size.height(), static_cast<int>(std::lround(ratio * 100.0))};
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    // Squares that hold a picture keep it after this, since QImage data is reference counted.
    if (cache_.size() >= kCacheLimit) cache_.clear();
    QImage picture = render(key);
    cache_.emplace(std::move(key), picture);
    return picture;
}

QImage SquareArt::render(const Key& key) const {
    const qreal ratio = key.ratio / 100.0;
    QImage picture(QSize(static_cast<int>(std::lround(key.width * ratio)),
                         static_cast<int>(std::lround(key.height * ratio))),
                   QImage::Format_RGB32);
    // Set before the painter opens, so that drawing uses logical units: a 40-unit square at ratio
    // 1.25 has 50 pixels but is still drawn as 40 wide.
    picture.setDevicePixelRatio(ratio);
    picture.fill(key.back);
    QPainter p(&picture);
    const QRect frame(0, 0, key.width, key.height);
    p.setPen(QColor::fromRgb(kBorder));
    // A one-pixel outline covers one more pixel than the rectangle's width and height; without the
    // -1 the right and bottom edges would fall outside the picture.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    if (!key.caption.empty()) {
        p.setFont(font_);
        p.setPen(QColor::fromRgb(key.fore));
        p.drawText(frame.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromStdString(key.caption));
    }
    return picture;
}

SquareLabel::SquareLabel(int index, std::shared_ptr<SquareArt> art,
                         std::shared_ptr<NativeBlit> blit, QWidget* parent)
    : QWidget(parent),
      index_(index),
      art_(std::move(art)),
      blit_(std::move(blit)),
      fore_(resolve_colour(kWhite)),
      back_(resolve_colour(kButtonFace)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (blit_) {
        // A window of its own, without making the board or its siblings native.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
    }
}

// Qt expects a null engine from a WA_PaintOnScreen widget that does its own native drawing.
QPaintEngine* SquareLabel::paintEngine() const {
    return blit_ ? nullptr : QWidget::paintEngine();
}

void SquareLabel::changed() {
    image_stale_ = true;
    unpainted_ = true;
}

void SquareLabel::setCaption(std::string_view caption) {
    if (caption_ == caption) return;
    caption_.assign(caption);
    changed();
}

void SquareLabel::setForeColour(Colour c) {
    // Kept even when the shown colour stays the same, so that foreColour returns the value last
    // written.
    fore_value_ = c;
    const QRgb rgb = resolve_colour(c);
    if (rgb == fore_) return;
    fore_ = rgb;
    changed();
}

void SquareLabel::setBackColour(Colour c) {
    back_value_ = c;
    const QRgb rgb = resolve_colour(c);
    if (rgb == back_) return;
    back_ = rgb;
    changed();
}

void SquareLabel::paintEvent(QPaintEvent*) {
    // The size is compared in logical units, rounded: 41 units at ratio 1.25 give 51 pixels, and
    // 51 / 1.25 = 40.8 rounds back to 41.
    if (image_stale_ || image_.deviceIndependentSize().toSize() != size()) {
        image_ = art_->image(caption_, fore_, back_, size(), blit_ ? 1.0 : devicePixelRatio());
        image_stale_ = false;
    }
    // Painting for the screen is not redirected (native window) or is
    // redirected to the window's backing store; QWidget::grab and render
    // redirect to their own device and leave the screen as it was.
    QPaintDevice* target = redirected(nullptr);
    if (QAccessible::isActive() && announced_ != caption_) {
        // What a screen reader reads follows what the screen shows.
        announced_ = caption_;
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    if (blit_ && !target) {
        blit_->put(internalWinId(), image_);
        unpainted_ = false;
        // Must not reach the QPainter below, which would find no paint engine for the native
        // window.
        return;
    }
    // A grab may have used up image_stale_ already; unpainted_ stays set until the picture goes to
    // the screen.
    if (!target || (backingStore() && target == backingStore()->paintDevice())) unpainted_ = false;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), image_);
}

// Qt's default double-click handler calls this too, so the second click of a fast pair also
// counts.
void SquareLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void SquareLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // Cleared before the signal, so that a handler running its own event loop does not find the
    // press still pending. A release outside the square clears it without a click.
    pressed_ = false;
    if (rect().contains(event->position().toPoint())) emit clicked(index_);
}

}  // namespace pdc
