// SPDX-License-Identifier: MIT
#include "gui/stay_alive.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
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
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
            return true;
        default:
            return false;
    }
}

}  // namespace

StayAlive::StayAlive(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("stayAlive"));
}

StayAlive::~StayAlive() {
    // Only a window destroyed in the middle of a handler leaves the cursor set.
    if (shows_busy_) QGuiApplication::restoreOverrideCursor();
}

StayAlive::Hold::Hold(StayAlive& alive) : alive_(alive), taken_(!alive.working_) {
    alive_.working_ = true;
}

StayAlive::Hold::~Hold() {
    if (!taken_) return;
    alive_.working_ = false;
    // An Escape the handler did not take stops nothing later.
    alive_.stop_asked_ = false;
    alive_.showBusy(false);
}

bool StayAlive::governs(const QWidget* window) const {
    return window == &window_ ||
           (window->parentWidget() == &window_ && !qobject_cast<const QDialog*>(window));
}

StayAlive* StayAlive::of(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* top = widget->window();
    for (const QObject* o = top; o; o = o->parent())
        if (auto* alive = o->findChild<StayAlive*>(QString(), Qt::FindDirectChildrenOnly))
            return alive->governs(top) ? alive : nullptr;
    return nullptr;
}

void StayAlive::showBusy(bool busy) {
    if (busy == shows_busy_) return;
    shows_busy_ = busy;
    // The wait cursor over every window of the program; the controls keep
    // their look.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(&window_, changed);
    QAccessible::updateAccessibility(&event);
}

bool StayAlive::eventFilter(QObject*, QEvent* event) {
    // Installed for the length of a turn only: input then goes nowhere, but
    // for Escape, which asks the handler to stop. A key held down asks once.
    if (event->type() == QEvent::KeyPress && working_) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
            stop_asked_ = true;
            // A turn that lasts ends now: the handler takes the stop.
            if (turning_) turning_->quit();
        }
    }
    return is_input(event->type());
}

void StayAlive::turn(std::chrono::milliseconds at_least) {
    if (working_) showBusy(true);
    // Qt's own ExcludeUserInputEvents would leave the clicks and keys queued
    // for later, and the window manager's close request with them: input is
    // dropped by the filter instead.
    QCoreApplication::instance()->installEventFilter(this);
    if (at_least.count() > 0) {
        QEventLoop loop;
        turning_ = &loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(at_least);
        loop.exec();
        turning_ = nullptr;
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
        if (stop_asked_) break;
        // While a screen reader listens the pause is spent in turns, so that
        // each of its questions is answered as it comes rather than one at
        // each turn; otherwise a turn, then a sleep.
        const bool listened = QAccessible::isActive();
        const auto left = end - steady_clock::now();
        if (listened && left > steady_clock::duration::zero())
            turn(std::chrono::ceil<std::chrono::milliseconds>(
                std::min<steady_clock::duration>(left, kTurnEvery)));
        else
            turn(std::chrono::milliseconds(0));
        const auto now = steady_clock::now();
        if (now >= end || stop_asked_) break;
        if (!listened)
            std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, kTurnEvery));
    }
    next_turn_ = steady_clock::now() + kTurnEvery;
}

}  // namespace pdc
