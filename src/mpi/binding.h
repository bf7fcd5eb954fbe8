// SPDX-License-Identifier: MIT
#pragma once
// The processors a rank runs on. With one or two ranks, mpirun binds each to
// one core unless told otherwise, and a rank started for a long run with all
// its threads would then run them all on that core. A rank that mpirun bound
// to a single processor by its own default (no --bind-to given) takes back
// the processors of the process that launched it (mpirun or its daemon on
// that host); a binding asked for is kept, and a rank whose threads outnumber
// the processors it may use says so once.

#include <functional>
#include <optional>
#include <string>

namespace pdc::mpi {

// Before the rank starts any thread of its own. getenv: the environment.
void widen_default_binding(const std::function<const char*(const char*)>& getenv);

// What a rank says when its threads outnumber its processors; none when
// they do not.
std::optional<std::string> fewer_processors_message(int rank, unsigned threads,
                                                    unsigned processors);

}  // namespace pdc::mpi
