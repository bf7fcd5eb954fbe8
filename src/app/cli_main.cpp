// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "cli/process/start_up.h"
#include "cli/run/cli_run.h"

// Passes the arguments after the program name to the command, whose result becomes the exit
// status; `start` outlives that call.
int main(int argc, char** argv) {
    pdc::cli::StartUp start(pdc::cli::Program::Cli);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return pdc::cli::run(args, start.in(), start.out(), start.err(), start.console());
}
