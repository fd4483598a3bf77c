#!/usr/bin/env python3
"""Whole-process timing of `tambrix -q` against `cp` of the same listing
(median of many runs), and a scaling run over listings of 1x, 10x and 100x
the size that shows time growing linearly and peak memory staying flat.

    python3 bench/process_time.py [path/to/tambrix] [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


NULL = os.open(os.devnull, os.O_WRONLY)


def run(argv):
    """Wall time in seconds of one process (spawned without copying this
    interpreter, so the child's own start-up is what is measured)."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, NULL, 1),
                                       (os.POSIX_SPAWN_DUP2, NULL, 2)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("%s exited with %d" % (" ".join(argv), code))
    return elapsed


def peak_memory(argv):
    """Peak resident memory in KiB, as GNU time reports it."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])


def median_time(argv, runs):
    times = [run(argv) for _ in range(runs)]
    return statistics.median(times)


def scaled_listing(path, factor):
    """Mostly blank lines and short REMs, so the program stays under the cap."""
    with open(path, "w") as f:
        number = 1
        for _ in range(factor):
            for i in range(20):
                f.write("%d REM scaling line %d\n" % (number, i))
                number += 1
            f.write("\n" * 20000)


def main():
    tambrix = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tambrix")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    listing = os.path.join(HERE, "large.bas")
    cp = "/bin/cp"
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.tap")
        copy = os.path.join(tmp, "copy.bas")
        for _ in range(10):  # warm the caches
            run([tambrix, "-q", listing, out])
            run([cp, listing, copy])
        # Interleaved, so that a machine that speeds up or slows down during
        # the measurement weighs on both alike.
        tambrix_times, cp_times = [], []
        for _ in range(runs):
            tambrix_times.append(run([tambrix, "-q", listing, out]))
            cp_times.append(run([cp, listing, copy]))
        t_tambrix = statistics.median(tambrix_times)
        t_cp = statistics.median(cp_times)
        size = os.path.getsize(listing)
        print("large.bas: %d bytes, %d runs each" % (size, runs))
        print("tambrix -q: %.3f ms median" % (t_tambrix * 1e3))
        print("cp:         %.3f ms median" % (t_cp * 1e3))
        print("ratio tambrix/cp: %.2f" % (t_tambrix / t_cp))

        print("scaling (mostly blank lines and REMs, -w):")
        for factor in (1, 10, 100):
            path = os.path.join(tmp, "scaled%d.bas" % factor)
            scaled_listing(path, factor)
            argv = [tambrix, "-q", "-w", path, out]
            t = median_time(argv, 5)
            # Page-granular accounting varies by a page table or two between
            # runs; the largest of several runs is the figure to compare.
            rss = max(peak_memory(argv) for _ in range(5))
            print("  %4dx: %9d bytes  %8.2f ms  peak %6d KiB" %
                  (factor, os.path.getsize(path), t * 1e3, rss))


main()
