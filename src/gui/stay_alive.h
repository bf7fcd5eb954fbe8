// SPDX-License-Identifier: MIT
#pragma once
// StayAlive: what keeps the main window alive while one of its handlers holds
// the thread (a run, a replay, the opening of a file).
//
// A handler takes a Hold for as long as it runs; a second handler called
// meanwhile (from a turn of the event loop) gets none and does nothing. At
// the search's time refreshes and in the replay's pauses the window takes a
// turn: Qt handles what has arrived, so that the window repaints, answers
// the window manager and the screen reader and ends the program when its
// close box is used. Clicks, keys, wheel and touch that reach the windows
// meanwhile are held and handed on, in order, once the handler has ended.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QWidget;

namespace pdc {

class StayAlive final : public QObject {
    Q_OBJECT
public:
    // Keeps window alive; becomes its child.
    explicit StayAlive(QWidget& window);
    ~StayAlive() override;

    class Hold {
    public:
        explicit Hold(StayAlive& alive);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // False when another handler holds the thread already.
        explicit operator bool() const { return taken_; }

    private:
        StayAlive& alive_;
        const bool taken_;
    };

    // True while a handler holds the thread.
    bool working() const { return working_; }

    // A turn of the event loop, at most once every kTurnEvery.
    void tick();
    // Sleeps ms milliseconds, taking turns meanwhile.
    void pause(int ms);
    static constexpr std::chrono::milliseconds kTurnEvery{25};
    // How long each turn lasts while a screen reader listens: it asks one
    // question at a time and waits for each answer.
    static constexpr std::chrono::milliseconds kScreenReaderTime{5};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void turn(std::chrono::milliseconds at_least);
    void handOn();

    bool working_ = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    std::chrono::steady_clock::time_point next_turn_{};
};

}  // namespace pdc
