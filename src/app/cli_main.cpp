// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/messages.h"

int main(int argc, char** argv) {
    // Messages follow the user's locale; numbers and everything else the
    // command prints stay as in the C locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    pdc::cli::bind_messages();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    pdc::cli::Console console;
    console.terminal = isatty(STDERR_FILENO) == 1;
    console.catch_sigint = true;
    return pdc::cli::run(args, std::cin, std::cout, std::cerr, console);
}
