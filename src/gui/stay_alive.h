// SPDX-License-Identifier: MIT
#pragma once
// StayAlive: what keeps the main window alive while one of its handlers holds
// the thread (a run, a replay, the opening of a file), and what keeps the
// user's input from acting meanwhile.
//
// A handler takes a Hold for as long as it runs; a second handler called
// meanwhile (from a turn of the event loop) gets none and does nothing. At
// the search's time refreshes and in the replay's pauses the window takes a
// turn: Qt handles what has arrived, so that the window repaints, answers
// the window manager and the screen reader and ends the program when its
// close box is used, while clicks, keys, wheel and touch are dropped: none of
// them acts, now or later. The one key taken is Escape, the user's way to cut
// a long run or a replay short: it is noted as a stop asked of the handler,
// which takes it at its next time refresh or pause. From its first turn until the handler ends, the
// window shows that it works: the wait cursor, and the busy state of its
// accessible (with the state-change event), so that a screen reader can say
// so. A screen reader's press on a button of the windows it governs (the
// main window and its option dialogs) is dropped the same way
// (accessibility.cpp).

#include <QObject>
#include <chrono>
#include <utility>

class QEventLoop;
class QWidget;

namespace pdc {

class StayAlive final : public QObject {
    Q_OBJECT
public:
    // Governs window, whose child it becomes.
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

    // Called as a modal dialog opens while a handler holds the thread (the
    // file dialog, a message box): it takes input as usual, so the window
    // does not show itself busy while it is up, and shows so again at its
    // next turn.
    void modalDialogOpens() { showBusy(false); }

    // True while a handler holds the thread.
    bool working() const { return working_; }

    // Escape was pressed during one of this handler's turns and the stop it
    // asks for has not been taken yet.
    bool stopAsked() const { return stop_asked_; }
    // Takes the stop asked, if any: true once for each Escape.
    bool takeStop() { return std::exchange(stop_asked_, false); }
    // True while the window shows that it works.
    bool showsBusy() const { return shows_busy_; }

    // The StayAlive that governs the window of widget, or null. One governs
    // its own window and the windows that window owns, except Qt's modal
    // dialogs (the file dialog, message boxes), which take input while they
    // are up.
    static StayAlive* of(const QWidget* widget);

    // Whether tick() takes a turn now; a caller with something to show
    // first (the running counters) shows it only then.
    bool turnDue() const { return std::chrono::steady_clock::now() >= next_turn_; }
    // A turn of the event loop, at most once every kTurnEvery.
    void tick();
    // Sleeps ms milliseconds, taking turns meanwhile (while a screen reader
    // listens, the whole pause is turns); returns early when Escape asks for
    // a stop, and at once while one is asked.
    void pause(int ms);
    static constexpr std::chrono::milliseconds kTurnEvery{25};
    // How long each turn lasts while a screen reader listens: it asks one
    // question at a time and waits for each answer.
    static constexpr std::chrono::milliseconds kScreenReaderTime{5};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void turn(std::chrono::milliseconds at_least);
    void showBusy(bool busy);
    bool governs(const QWidget* window) const;

    QWidget& window_;
    bool working_ = false;
    bool shows_busy_ = false;
    bool stop_asked_ = false;
    QEventLoop* turning_ = nullptr;  // the loop of a turn that lasts, while it runs
    std::chrono::steady_clock::time_point next_turn_{};
};

}  // namespace pdc
