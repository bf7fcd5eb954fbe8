// SPDX-License-Identifier: MIT
#include "gui/stay_alive.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <thread>

namespace pdc {

namespace {

// What the user gives with the mouse, the keyboard, a pen or a finger.
bool is_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

StayAlive::StayAlive(QWidget& window) : QObject(&window) {
    setObjectName(QStringLiteral("stayAlive"));
}

StayAlive::~StayAlive() = default;

StayAlive::Hold::Hold(StayAlive& alive) : alive_(alive), taken_(!alive.working_) {
    alive_.working_ = true;
}

StayAlive::Hold::~Hold() {
    if (!taken_) return;
    alive_.working_ = false;
    alive_.handOn();
}

bool StayAlive::eventFilter(QObject* watched, QEvent* event) {
    // Only what the window system delivers to a window is held; Qt turns it
    // into input for the widgets when it is handed on.
    if (!watched->isWindowType() || !is_input(event->type())) return false;
    held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

void StayAlive::handOn() {
    for (auto& [window, event] : held_)
        if (window) QCoreApplication::postEvent(window, event.release());
    held_.clear();
}

void StayAlive::turn(std::chrono::milliseconds at_least) {
    // Qt's own ExcludeUserInputEvents would hold back the window manager's
    // close request with the clicks and keys: the input is held here instead.
    QCoreApplication::instance()->installEventFilter(this);
    if (at_least.count() > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(at_least);
        loop.exec();
    } else {
        QCoreApplication::processEvents();
    }
    QCoreApplication::instance()->removeEventFilter(this);
}

void StayAlive::tick() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_turn_) return;
    turn(QAccessible::isActive() ? kScreenReaderTime : std::chrono::milliseconds(0));
    next_turn_ = std::chrono::steady_clock::now() + kTurnEvery;
}

void StayAlive::pause(int ms) {
    using std::chrono::steady_clock;
    const auto end = steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        turn(std::chrono::milliseconds(0));
        const auto now = steady_clock::now();
        if (now >= end) break;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, kTurnEvery));
    }
    next_turn_ = steady_clock::now() + kTurnEvery;
}

}  // namespace pdc
