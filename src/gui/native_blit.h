// SPDX-License-Identifier: MIT
#pragma once
// Direct drawing of small images onto native X11 windows.
//
// A square of the board is refreshed thousands of times during a run with
// live display. Through the window's backing store, every repaint of a region
// that was flushed before waits for a round trip to the X server (the shared
// memory must be released before it is written again). A square that owns a
// native window can instead send its finished image with one PutImage
// request, which costs a fraction of that. NativeBlit is that request; it is
// only available on an X11 display whose pixel layout matches QImage's RGB32.

#include <QImage>
#include <QWidget>
#include <memory>

namespace pdc {

class NativeBlit {
public:
    // Null when the display is not X11, when the pixel layout differs from
    // RGB32, or when the screen scales (device pixel ratio other than 1).
    static std::unique_ptr<NativeBlit> create();

    NativeBlit(const NativeBlit&) = delete;
    NativeBlit& operator=(const NativeBlit&) = delete;
    ~NativeBlit();

    // Sends image (Format_RGB32) to the top-left corner of window and flushes.
    void put(WId window, const QImage& image);

private:
    struct State;
    explicit NativeBlit(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace pdc
