// SPDX-License-Identifier: MIT
#include "gui/native_blit.h"

#include <QGuiApplication>

#if defined(PARCOURS_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace pdc {

#if defined(PARCOURS_HAVE_XCB) && QT_CONFIG(xcb)

// Copies images straight into X11 windows over Qt's own XCB connection, when the server's pixel
// layout lets a QImage's bytes be sent unconverted. create checks the platform, scale and layout
// once and returns null if one does not fit, so put needs no conversion or further check of the
// format. The connection is borrowed from Qt, while the graphics context is owned here and freed
// in the destructor, which must therefore run before Qt closes the connection.
struct NativeBlit::State {
    xcb_connection_t* connection = nullptr;
    xcb_gcontext_t gc = 0;
};

namespace {
// True when every screen is 24 bits deep, stores them in 32-bit pixels with
// the low byte first and uses the usual red, green and blue masks: then a
// QImage::Format_RGB32 is already in the server's own layout.
bool rgb32_layout(const xcb_setup_t* setup) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    bool pixels_of_32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) pixels_of_32 = f.data->bits_per_pixel == 32;
    if (!pixels_of_32) return false;
    int screens = 0;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        ++screens;
        const xcb_screen_t* screen = s.data;
        if (screen->root_depth != 24) return false;
        bool found = false;
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !found;
             xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                // Only the root window's visual is compared; others of the same depth may use
                // different masks without harm to the result.
                if (v.data->visual_id != screen->root_visual) continue;
                found = v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u &&
                        v.data->blue_mask == 0xFFu;
                if (!found) return false;
                break;
            }
        }
        if (!found) return false;
    }
    return screens > 0;
}
}  // namespace

std::unique_ptr<NativeBlit> NativeBlit::create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // At a ratio other than 1, widget sizes and device pixels would differ, and put does no
    // scaling.
    if (!x11 || qGuiApp->devicePixelRatio() != 1.0) return nullptr;
    xcb_connection_t* c = x11->connection();
    if (!c) return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (!setup || !rgb32_layout(setup)) return nullptr;
    auto state = std::make_unique<State>();
    state->connection = c;
    state->gc = xcb_generate_id(c);
    // No exposure events for the copies: the widget repaints on Qt's own
    // expose handling.
    const uint32_t values[] = {0};
    // A graphics context serves only drawables of the same root and depth as the one it is made
    // for, here the first screen's root.
    xcb_create_gc(c, state->gc, xcb_setup_roots_iterator(setup).data->root,
                  XCB_GC_GRAPHICS_EXPOSURES, values);
    return std::unique_ptr<NativeBlit>(new NativeBlit(std::move(state)));
}

NativeBlit::~NativeBlit() {
    xcb_free_gc(state_->connection, state_->gc);
    xcb_flush(state_->connection);
}

// Draws at the window's top left corner. The image must have 32-bit pixels, as its bytes go out
// unchanged with depth 24, and its sides must fit in 16 bits.
void NativeBlit::put(WId window, const QImage& image) {
    if (!window || image.isNull()) return;
    xcb_put_image(state_->connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                  static_cast<xcb_drawable_t>(window), state_->gc,
                  static_cast<uint16_t>(image.width()), static_cast<uint16_t>(image.height()), 0, 0,
                  0, 24, static_cast<uint32_t>(image.sizeInBytes()), image.constBits());
    // XCB queues requests, so without the flush the picture could wait for later traffic.
    xcb_flush(state_->connection);
}

#else

struct NativeBlit::State {};

// Builds without XCB answer null, as an unsuitable display does at run time, so one null check
// serves callers in both cases.
std::unique_ptr<NativeBlit> NativeBlit::create() {
    return nullptr;
}

NativeBlit::~NativeBlit() = default;

void NativeBlit::put(WId, const QImage&) {}

#endif

NativeBlit::NativeBlit(std::unique_ptr<State> state) : state_(std::move(state)) {}

}  // namespace pdc
