// SPDX-License-Identifier: MIT
#pragma once
// SharingDriver: the loop that drives a shared run, whoever works its
// subtrees. Round after round it hands subtrees out into a window of slots
// ahead of the one to take back next, hands them on to the crew that works
// them, takes the results back strictly in order (SharedRun), and ends the
// run: once it has ended, every subtree is taken back, or a stop is asked.
// Between two rounds the crew takes its own turn (works a subtree of its own,
// or waits).
//
// The crew is whatever works the subtrees: the helper threads of one process
// (SearchPool, one crew for each level it shares out), or the ranks of an
// MPI job (MpiSearch). It keeps the slots, numbered in the order the
// subtrees are handed out, and answers the driver through SharingCrew.

#include <concepts>
#include <cstdint>

#include "search/progress.h"
#include "search/shared_run.h"
#include "search/subtree.h"

namespace pdc {

template <class C>
concept SharingCrew = requires(C& crew, std::uint64_t seq, std::uint64_t n, bool b) {
    // The slot the next subtree is handed out into, and its job once there.
    { crew.job_slot(seq) } -> std::same_as<SubtreeJob&>;
    { crew.job(seq) } -> std::same_as<const SubtreeJob&>;
    // Slot seq holds a new job, not worked yet.
    crew.handed_out(seq);
    // The subtrees handed out up to produced (from `n` on in this round) go
    // on to whoever works them; whether anything went.
    { crew.hand_on(n, seq) } -> std::same_as<bool>;
    // Results that came in are put into their slots; whether any came.
    { crew.collect(seq) } -> std::same_as<bool>;
    // Slot seq's result once it is worked, null before.
    { crew.result(seq) } -> std::same_as<const SubtreeResult*>;
    // Slot seq is the next one in order and not worked yet: it is to pause
    // once it has made n attempts (told once for each slot).
    crew.pause_at(seq, n);
    // Slot seq was worked past the attempt limit: whether it is to be worked
    // again, told to pause after n attempts, and the later ones dropped
    // (otherwise a single walk takes over from just before it).
    { crew.work_again(seq, n) } -> std::same_as<bool>;
    // The next one in order was taken back: seq are taken, the run has made
    // n attempts.
    crew.taken(seq, n);
    // The crew's own turn between two rounds; b: whether the round did
    // anything, the next in order and the handed out count.
    crew.between(b, seq, n);
    // Nothing of the run goes on after this.
    crew.end();
    // The path of the subtree that paused, when the run ended on a pause
    // (seq: the subtrees taken back).
    { crew.paused(seq) } -> std::same_as<const PausedPath&>;
};

template <bool Detect, class Rows, SharingCrew Crew>
class SharingDriver {
public:
    // window: the slots, at most, handed out ahead of the one taken next;
    // batch: handed out at most in one round, before the crew hears of them.
    SharingDriver(SharedRun<Detect, Rows>& run, Progress& progress, Crew& crew,
                  std::uint64_t window, std::uint64_t batch)
        : run_(run), progress_(progress), crew_(crew), window_(window), batch_(batch) {}

    // Drives the run to its end; the walk is then as a single walk leaves it.
    plain::Stop drive() {
        while (!run_.ended()) {
            bool busy = hand_out();
            busy = crew_.collect(produced_) || busy;
            busy = take_back() || busy;
            if (run_.ended() || run_.all_taken(produced_)) break;
            if (progress_.stop_pending()) {
                run_.end_alone();
                break;
            }
            crew_.between(busy, run_.merged(), produced_);
        }
        crew_.end();
        return run_.finish(crew_.paused(run_.merged()));
    }

private:
    using Next = typename SharedRun<Detect, Rows>::Next;

    // Hands out as much as the window and the batch allow, and on to the
    // crew; whether anything was done.
    bool hand_out() {
        const std::uint64_t from = produced_;
        while (produced_ - run_.merged() < window_ && produced_ - from < batch_ &&
               produced_ <= last_needed_) {
            if (!run_.hand_out(crew_.job_slot(produced_))) break;
            crew_.handed_out(produced_++);
        }
        return crew_.hand_on(from, produced_) || produced_ != from;
    }

    // Takes the results back in order, as far as they are worked; whether
    // any was taken (or is to be worked again).
    bool take_back() {
        bool busy = false;
        while (run_.merged() < produced_) {
            const std::uint64_t seq = run_.merged();
            const SubtreeJob& job = crew_.job(seq);
            const Next next = run_.take_next(job, crew_.result(seq));
            if (next == Next::Taken) {
                crew_.taken(run_.merged(), run_.attempts());
                busy = true;
                continue;
            }
            // It is the next one in order: where the limit falls in it is
            // known now.
            if (next == Next::NotYet && told_ != seq) {
                crew_.pause_at(seq, run_.budget(job));
                told_ = seq;
            }
            if (next == Next::PassedLimit) {
                if (!crew_.work_again(seq, run_.budget(job))) {
                    // A single walk finds the attempt again from just before.
                    run_.end_alone();
                    return busy;
                }
                last_needed_ = seq;
                produced_ = seq + 1;
                return true;
            }
            return busy;
        }
        return busy;
    }

    SharedRun<Detect, Rows>& run_;
    Progress& progress_;
    Crew& crew_;
    const std::uint64_t window_;
    const std::uint64_t batch_;
    std::uint64_t produced_ = 0;
    // The last subtree still needed, once the limit is known to fall in it.
    std::uint64_t last_needed_ = subtree::kNever;
    std::uint64_t told_ = subtree::kNever;  // the last one told where to pause
};

}  // namespace pdc
