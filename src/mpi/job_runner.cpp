// SPDX-License-Identifier: MIT
#include "mpi/job_runner.h"

namespace pdc::mpi {

namespace {

// The ticks of a subtree, every 8000 of its attempts: the driver is asked
// whether it is still needed at most once a millisecond (asking costs a look
// at the other ranks' messages).
class AskNowAndThen final : public SearchSink {
public:
    explicit AskNowAndThen(const std::function<bool()>& needed) : needed_(needed) {}
    void new_highest(int) override {}
    bool tick(std::uint64_t, std::uint64_t) override {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next_) {
            next_ = now + std::chrono::milliseconds(1);
            if (!needed_()) cancelled_ = true;
        }
        return !cancelled_;
    }
    bool stop_pending() const override { return cancelled_; }
    bool draws_live() const override { return false; }
    void square_shown(int, int) override {}
    void square_cleared(int) override {}

private:
    const std::function<bool()>& needed_;
    std::chrono::steady_clock::time_point next_{};
    bool cancelled_ = false;
};

}  // namespace

JobRunner::JobRunner(std::unique_ptr<SharedSearch> threads) : threads_(std::move(threads)) {}

void JobRunner::begin(const RunParams& params) {
    params_ = params;
    sharing_ = SearchSharing{};
    sharing_.alone_for = params.alone_for;
    sharing_.split_depth = params.split_depth;
    sharing_.detect_split_depth = params.detect_split_depth;
}

bool JobRunner::work(const JobMessage& job, const std::function<bool()>& needed,
                     ResultMessage& out) {
    AskNowAndThen sink(needed);
    out.run = job.run;
    out.seq = job.seq;
    out.pause_at = job.pause_at;
    out.result = SubtreeResult{};
    const bool worked = work_subtree(job.job, params_.target, params_.detect != 0,
                                     params_.numbered != 0 ? &params_.rows : nullptr, job.pause_at,
                                     threads_.get(), sharing_, sink, out.result, out.paused);
    out.worked = worked ? 1 : 0;
    return worked;
}

}  // namespace pdc::mpi
