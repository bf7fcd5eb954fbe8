// SPDX-License-Identifier: MIT
#include "mpi/heartbeat.h"

#include <mpi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/messages/messages.h"

namespace pdc::mpi {

namespace {

// A thread on each rank sends one-byte beats to its peers, takes in those that came, and then
// looks for a peer silent for too long. State holds everything the thread and the Heartbeat object
// share: the mutex guards quit, lost is atomic so that other threads can read it, and the peers
// belong to the thread from its start until it is joined. The hosts are filled in before the
// thread starts and only read afterwards.
constexpr int kBeatTag = 1;
using Clock = std::chrono::steady_clock;
// A turn of the loop this much later than the last one means this rank was
// not running.
constexpr std::chrono::seconds kOwnPause{1};

// One peer as this rank watches it.
struct Peer {
    int rank = 0;
    // Null while no send to this peer is outstanding.
    MPI_Request sending = MPI_REQUEST_NULL;
    // The steady clock decides the timeout, so setting the system clock cannot make a peer look
    // lost; heard_wall is kept for the message.
    Clock::time_point heard{};
    std::time_t heard_wall = 0;
};

}  // namespace

struct Heartbeat::State {
    std::chrono::seconds timeout;
    OnLoss on_loss;
    MPI_Comm comm = MPI_COMM_NULL;
    std::vector<std::string> hosts;
    std::vector<Peer> peers;
    // A member because the buffer of a nonblocking send must stay valid until the send completes.
    const char beat = 0;
    std::atomic<bool> lost{false};
    std::mutex mutex;
    std::condition_variable quit_asked;
    bool quit = false;
    std::thread thread;

    void send_beats() {
        for (Peer& p : peers) {
            // At most one send per peer is outstanding, so beats do not pile up for a peer that
            // takes none. A completed MPI_Test sets the request back to null.
            if (p.sending != MPI_REQUEST_NULL) {
                int done = 0;
                MPI_Test(&p.sending, &done, MPI_STATUS_IGNORE);
                if (done == 0) continue;  // the last one is not taken yet
            }
            MPI_Isend(&beat, 1, MPI_BYTE, p.rank, kBeatTag, comm, &p.sending);
        }
    }

    void hear_beats() {
        // Empties the backlog in one turn, as several beats may have queued up since the last.
        for (;;) {
            int came = 0;
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, kBeatTag, comm, &came, &status);
            if (came == 0) return;
            char byte = 0;
            MPI_Recv(&byte, 1, MPI_BYTE, status.MPI_SOURCE, kBeatTag, comm, MPI_STATUS_IGNORE);
            for (Peer& p : peers) {
                if (p.rank != status.MPI_SOURCE) continue;
                p.heard = Clock::now();
                p.heard_wall = std::time(nullptr);
            }
        }
    }

    // The first peer not heard from for the timeout, if any.
    const Peer* silent() const {
        const auto now = Clock::now();
        // The timeout must be exceeded: with 30 s, a peer heard exactly 30 s ago still counts as
        // there.
        for (const Peer& p : peers)
            if (now - p.heard > timeout) return &p;
        return nullptr;
    }

    // A rank that was itself stopped (SIGSTOP, a suspended machine) heard
    // nothing meanwhile: its peers are not counted silent for that time.
    void forgive_own_pause(Clock::time_point& last_turn) {
        const auto now = Clock::now();
        // Turns are normally about 200 ms apart. After a 40 s suspension the gap exceeds 1 s and
        // every peer counts as heard now; with a 30 s timeout they would otherwise all look
        // silent.
        if (now - last_turn > kOwnPause) {
            const std::time_t wall = std::time(nullptr);
            for (Peer& p : peers) {
                p.heard = std::max(p.heard, now);
                p.heard_wall = std::max(p.heard_wall, wall);
            }
        }
        last_turn = now;
    }

    void loop() {
        std::unique_lock lock(mutex);
        auto last_turn = Clock::now();
        while (!quit) {
            // The mutex is free during the MPI calls and the handler, so the destructor can set
            // quit meanwhile.
            lock.unlock();
            forgive_own_pause(last_turn);
            send_beats();
            hear_beats();
            // Comes after the pause is forgiven and waiting beats are heard, so neither counts as
            // silence. Once a peer is lost the search is skipped, which keeps on_loss to one call,
            // while beats still go out.
            const Peer* gone = lost.load() ? nullptr : silent();
            if (gone != nullptr) {
                // Set before the handler runs, so that lost() is already true for whatever the
                // handler sets off.
                lost.store(true);
                on_loss(Loss{gone->rank, hosts[static_cast<std::size_t>(gone->rank)],
                             gone->heard_wall, timeout});
            }
            lock.lock();
            // A quit ends the wait at once rather than after a full period.
            quit_asked.wait_for(lock, kPeriod, [this] { return quit; });
        }
    }
};

Heartbeat::Heartbeat(std::chrono::seconds timeout, OnLoss on_loss)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.timeout = timeout;
    s.on_loss = std::move(on_loss);
    MPI_Comm_dup(MPI_COMM_WORLD, &s.comm);
    int rank = 0;
    int size = 1;
    MPI_Comm_rank(s.comm, &rank);
    MPI_Comm_size(s.comm, &size);

    std::vector<char> name(MPI_MAX_PROCESSOR_NAME + 1, '\0');
    int length = 0;
    MPI_Get_processor_name(name.data(), &length);
    // One zero-filled slot of equal size per rank, as MPI_Allgather needs: rank r's name starts at
    // r * name.size() and ends at the first zero.
    std::vector<char> names(name.size() * static_cast<std::size_t>(size), '\0');
    MPI_Allgather(name.data(), static_cast<int>(name.size()), MPI_CHAR, names.data(),
                  static_cast<int>(name.size()), MPI_CHAR, s.comm);
    for (int r = 0; r < size; ++r)
        s.hosts.emplace_back(names.data() + static_cast<std::size_t>(r) * name.size());

    // Peers start as just heard, which gives each the whole timeout for its first beat.
    const auto now = Clock::now();
    const std::time_t wall = std::time(nullptr);
    // With 4 ranks, rank 0 watches 1, 2 and 3, and rank 2 watches only 0; a job of one rank has no
    // peers.
    for (int r = rank == 0 ? 1 : 0; r < (rank == 0 ? size : 1); ++r)
        s.peers.push_back(Peer{r, MPI_REQUEST_NULL, now, wall});
    // Started last, since the loop reads the fields filled in above.
    s.thread = std::thread([&s] { s.loop(); });
}

Heartbeat::~Heartbeat() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.quit = true;
    }
    s.quit_asked.notify_all();
    s.thread.join();
    // After the join, as the loop uses these requests. They are freed, not waited for: a wait on a
    // lost peer might not end.
    for (Peer& p : s.peers)
        if (p.sending != MPI_REQUEST_NULL) MPI_Request_free(&p.sending);
}

bool Heartbeat::lost() const {
    return state_->lost.load();
}

std::string Heartbeat::host(int rank) const {
    // at() throws std::out_of_range for a rank outside the job, -1 included, which the cast turns
    // into a huge index.
    return state_->hosts.at(static_cast<std::size_t>(rank));
}

std::string lost_rank_message(const Heartbeat::Loss& loss) {
    // The "?" stays if the time cannot be converted.
    char since[32] = "?";
    std::tm local{};
    if (localtime_r(&loss.since, &local) != nullptr)
        std::strftime(since, sizeof since, "%H:%M:%S", &local);
    const auto ago = static_cast<long long>(std::difftime(std::time(nullptr), loss.since));
    return cli::format(cli::tr("rank %1$s (host %2$s) has not answered since %3$s, %4$s s ago"),
                       {std::to_string(loss.rank), loss.host, since, std::to_string(ago)});
}

}  // namespace pdc::mpi
