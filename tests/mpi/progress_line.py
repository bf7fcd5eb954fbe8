#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Rank 0 under mpirun draws its progress line on the terminal mpirun's own
# standard error is on (a rank's standard error being the pipe mpirun
# forwards), erases it before the report, and draws none with --quiet, with
# mpirun's standard error in a file, or when no mpirun started it (a program
# on that terminal reading its standard error).
#
# Usage: progress_line.py BUILD_DIR
import os
import pty
import subprocess
import sys
import tempfile
import threading

build = sys.argv[1]
env = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1",
           OMPI_MCA_btl_base_warn_component_unused="0")
# Long enough for several ticks of the line on one thread a rank.
command = ["mpirun", "-n", "3", "--oversubscribe", f"{build}/parcours-mpi", "--start", "h8",
           "--target", "64", "--detection", "off", "--ordering", "off", "--max-attempts", "3e9",
           "--threads", "1"]
ERASE = b"\r\x1b[J"
failures = []


def check(what, ok):
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}", file=sys.stderr)


def on_terminal(extra, launch=None):
    """mpirun's standard error on a pseudo-terminal: what the terminal got."""
    master, slave = pty.openpty()
    got = []

    def read():
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                return
            if not data:
                return
            got.append(data)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    with tempfile.TemporaryFile() as out:
        # A job that hangs is killed after two minutes, and the test fails.
        status = subprocess.run(launch or command + extra, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=slave, env=env, timeout=120).returncode
        out.seek(0)
        report = out.read()
    os.close(slave)
    reader.join(10)
    os.close(master)
    return status, b"".join(got), report


status, seen, report = on_terminal([])
check("the run ends at its limit", status == 3)
check("the report on standard output", b"3000000000" in report)
check("a progress line drawn", b"attempts" in seen)
# Erased before anything else is written on the terminal.
last = seen.rfind(b"attempts")
check("the line erased before what follows", last < 0 or ERASE in seen[last:].split(b"\n")[0])

status, seen, report = on_terminal(["--quiet"])
check("--quiet: the run ends at its limit", status == 3)
check("--quiet: no line", b"attempts" not in seen)

# No mpirun: a program whose standard error is the terminal reads the
# command's own.
alone = command[command.index(f"{build}/parcours-mpi"):]
reader = ("import subprocess, sys\n"
          f"r = subprocess.run({alone!r}, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)\n"
          "sys.exit(r.returncode)\n")
status, seen, report = on_terminal([], [sys.executable, "-c", reader])
check("no mpirun: the run ends at its limit", status == 3)
check("no mpirun: no line on the reader's terminal", b"attempts" not in seen)

with tempfile.TemporaryFile() as err:
    status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=err, env=env, timeout=120).returncode
    err.seek(0)
    said = err.read()
check("to a file: the run ends at its limit", status == 3)
check("to a file: no line", b"attempts" not in said and b"\x1b[J" not in said)

sys.exit(1 if failures else 0)
