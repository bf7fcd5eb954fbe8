// SPDX-License-Identifier: MIT
#pragma once
// SquareLabel: one square of the board, the label Label1(n) of the main window.
//
// A square is refreshed at a high rate during a run with live display, so it
// is a small widget of its own rather than a QLabel: it keeps its caption and
// colours as plain values, takes its picture from a cache of finished images
// (SquareArt) and paints it in one copy. With a native X11 window it sends
// that picture straight to the server (NativeBlit) instead of going through
// the window's backing store.

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/form_ops.h"

namespace pdc {

class NativeBlit;

// The finished pictures of squares, one per caption, colours and size: a
// single-line border, the caption centred (wrapped if it must be) in the
// squares' font.
class SquareArt {
public:
    explicit SquareArt(const QFont& font);
    const QFont& font() const { return font_; }
    QImage image(const std::string& caption, QRgb fore, QRgb back, QSize size, qreal ratio);
    // Colour of the single-line border.
    static constexpr QRgb kBorder = 0xFF202020u;

private:
    struct Key {
        std::string caption;
        QRgb fore;
        QRgb back;
        int width;
        int height;
        int ratio;  // device pixel ratio, in hundredths
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    QImage render(const Key& key) const;
    QFont font_;
    std::unordered_map<Key, QImage, KeyHash> cache_;
};

class SquareLabel final : public QWidget {
    Q_OBJECT
public:
    // blit: when not null, the square gets a native window and paints on it
    // directly.
    SquareLabel(int index, std::shared_ptr<SquareArt> art, std::shared_ptr<NativeBlit> blit,
                QWidget* parent);

    int index() const { return index_; }

    void setCaption(std::string_view caption);
    void setForeColour(Colour c);
    void setBackColour(Colour c);
    const std::string& caption() const { return caption_; }
    // The values as written, and the colours they stand for.
    Colour foreColour() const { return fore_value_; }
    Colour backColour() const { return back_value_; }
    QColor foreQColor() const { return QColor::fromRgb(fore_); }
    QColor backQColor() const { return QColor::fromRgb(back_); }
    const QFont& captionFont() const { return art_->font(); }

    // Paints the square at once, while the caller still runs.
    void refresh() { repaint(); }
    // True when the square changed since it was last painted on screen.
    bool unpainted() const { return unpainted_; }
    bool paintsNatively() const { return blit_ != nullptr; }

    QPaintEngine* paintEngine() const override;

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changed();

    const int index_;
    const std::shared_ptr<SquareArt> art_;
    const std::shared_ptr<NativeBlit> blit_;
    std::string caption_;
    std::string announced_;  // the caption screen readers were last told of
    Colour fore_value_ = kWhite;
    Colour back_value_ = kButtonFace;
    QRgb fore_;
    QRgb back_;
    QImage image_;
    bool image_stale_ = true;
    bool unpainted_ = true;
    bool pressed_ = false;
};

}  // namespace pdc
