#!/usr/bin/env python3
"""What tambrix leaves on disk when many runs write one tape at once, when
runs are killed at random moments, and when the file system fills up.

    python3 tests/faults/stress_outputs.py --tambrix build/tambrix [--quick] [--seed N]

Trials, each reported with what was left:
  parallel writes   16 runs with different listings write one output at once:
                    the output must be the whole tape of one of them.
  parallel appends  16 runs append to one tape at once: the tape must hold
                    the old blocks and each run's program once, whole.
  SIGKILL / SIGINT / SIGTERM at a random moment of a write or an append:
                    the tape must be the old one or the whole new one; a
                    SIGKILL may leave a temporary file (.NAME.tambrix-XXXXXX),
                    the other signals none.
  full file system  (as root only: a tmpfs of 64 KiB) writes and appends at
                    every fill level: the new tape, or the old one and an
                    error ("ERROR - Write error" mostly).
--quick runs a bounded number of each (the test suite runs it so). The exit
status is 1 when any trial left something else.
"""

import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

RUNS_AT_ONCE = 16
problems = []


def problem(text):
    problems.append(text)
    print("  PROBLEM: " + text)


def listing(run, lines):
    """A listing of its own for each run, of `lines` REM lines."""
    return "".join(f"{n} REM run {run} line {n} {'x' * 80}\n" for n in range(1, lines + 1))


def blocks_of(tap):
    """The blocks of a TAP image (flag, contents, checksum each), or None
    when it is no sound tape: a block past the end, a wrong checksum, a
    stray byte."""
    blocks, at = [], 0
    while at < len(tap):
        if len(tap) - at < 2:
            return None
        length = tap[at] | tap[at + 1] << 8
        block = tap[at + 2:at + 2 + length]
        if length < 2 or len(block) < length:
            return None
        check = 0
        for b in block:
            check ^= b
        if check:
            return None
        blocks.append(block)
        at += 2 + length
    return blocks


def temporaries(folder, name="out.tap"):
    return sorted(f for f in os.listdir(folder) if f.startswith("." + name + ".tambrix-"))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write(path, data):
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def run(tambrix, args, folder):
    return subprocess.run([tambrix, "-q"] + args, cwd=folder, capture_output=True)


class Trial:
    """A folder with sources s0.bas .. s15.bas and the tape each gives alone."""

    def __init__(self, tambrix, root, lines):
        self.tambrix = tambrix
        self.folder = tempfile.mkdtemp(dir=root)
        self.tapes = []
        self.listings = [listing(k, lines(k)) for k in range(RUNS_AT_ONCE)]
        for k in range(RUNS_AT_ONCE):
            write(os.path.join(self.folder, f"s{k}.bas"), self.listings[k])
            result = run(tambrix, [f"s{k}.bas", f"ref{k}.tap"], self.folder)
            assert result.returncode == 0, result.stderr
            self.tapes.append(read(os.path.join(self.folder, f"ref{k}.tap")))
            os.unlink(os.path.join(self.folder, f"ref{k}.tap"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def which(self, tape):
        return [k for k, t in enumerate(self.tapes) if t == tape]


def start_all(tambrix, folder, argsets, listings):
    # Every run is started with its listing on standard input, and only
    # when all of them run are the listings fed: they convert at once.
    procs = [subprocess.Popen([tambrix, "-q"] + args, cwd=folder, stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
             for args in argsets]
    for proc, text in zip(procs, listings):
        proc.stdin.write(text.encode())
    for proc in procs:
        proc.stdin.close()
    return [(p.wait(), p.stderr.read().decode(errors="replace")) for p in procs]


def parallel_writes(tambrix, root, rounds):
    print(f"parallel writes: {RUNS_AT_ONCE} runs, one output, {rounds} rounds")
    # Tapes of 2 to 35 KiB: many writes of 4 KiB each for the larger ones.
    trial = Trial(tambrix, root, lambda k: 20 + 20 * k)
    for r in range(rounds):
        write(trial.path("out.tap"), trial.tapes[0])
        results = start_all(tambrix, trial.folder, [["-", "out.tap"]] * RUNS_AT_ONCE,
                            trial.listings)
        failed = [k for k, (status, _) in enumerate(results) if status != 0]
        tape = read(trial.path("out.tap"))
        whose = trial.which(tape)
        left = temporaries(trial.folder)
        print(f"  round {r + 1}: {RUNS_AT_ONCE - len(failed)}/{RUNS_AT_ONCE} exit 0; "
              f"out.tap {len(tape)} bytes, " +
              (f"the whole tape of run {whose[0]}" if whose else
               ("a sound tape of no run" if blocks_of(tape) is not None else "NO SOUND TAP")) +
              f"; {len(left)} temporary files left")
        if failed:
            problem(f"runs {failed} failed: {results[failed[0]][1]!r}")
        if not whose:
            problem("the output is no run's whole tape")
        if left:
            problem(f"temporary files left: {left}")
    shutil.rmtree(trial.folder)


def parallel_appends(tambrix, root, rounds):
    print(f"parallel appends: {RUNS_AT_ONCE} runs, one tape, {rounds} rounds")
    trial = Trial(tambrix, root, lambda k: 5 + 10 * k)
    for r in range(rounds):
        write(trial.path("out.tap"), trial.tapes[0])
        results = start_all(tambrix, trial.folder, [["--append", "-", "out.tap"]] * RUNS_AT_ONCE,
                            trial.listings)
        failed = [k for k, (status, _) in enumerate(results) if status != 0]
        tape = read(trial.path("out.tap"))
        blocks = blocks_of(tape)
        order = []
        if blocks is not None and len(blocks) == 2 + 2 * RUNS_AT_ONCE:
            for i in range(2, len(blocks), 2):
                pair = len(blocks[i]).to_bytes(2, "little") + blocks[i] + \
                    len(blocks[i + 1]).to_bytes(2, "little") + blocks[i + 1]
                whose = trial.which(pair)
                order.append(whose[0] if whose else "?")
        left = temporaries(trial.folder)
        complete = sorted(k for k in order if k != "?") == list(range(RUNS_AT_ONCE))
        print(f"  round {r + 1}: {RUNS_AT_ONCE - len(failed)}/{RUNS_AT_ONCE} exit 0; "
              f"out.tap {len(tape)} bytes, " +
              ("NO SOUND TAP" if blocks is None else f"{len(blocks)} sound blocks") +
              (f", the old program and then runs {' '.join(map(str, order))}" if order else "") +
              f"; {len(left)} temporary files left")
        if failed:
            problem(f"runs {failed} failed: {results[failed[0]][1]!r}")
        if blocks is None or not complete:
            problem("the tape does not hold the old program and each run's once")
        if left:
            problem(f"temporary files left: {left}")
    shutil.rmtree(trial.folder)


def killed_runs(tambrix, root, trials, sig, append, rng):
    kind = "appends" if append else "writes"
    name = signal.Signals(sig).name
    trial = Trial(tambrix, root, lambda k: 380 if k == 1 else 3)
    old = trial.tapes[0]
    new = old + trial.tapes[1] if append else trial.tapes[1]
    args = (["--append"] if append else []) + ["s1.bas", "out.tap"]
    # How long one run takes alone, to spread the signals over its life.
    times = []
    for _ in range(5):
        write(trial.path("out.tap"), old)
        began = time.perf_counter()
        run(tambrix, args, trial.folder)
        times.append(time.perf_counter() - began)
    span = statistics.median(times) * 1.3
    counts = {"old": 0, "new": 0, "other": 0}
    left_total = 0
    for _ in range(trials):
        write(trial.path("out.tap"), old)
        proc = subprocess.Popen([tambrix, "-q"] + args, cwd=trial.folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, span))
        proc.send_signal(sig)
        proc.wait()
        tape = read(trial.path("out.tap"))
        what = "old" if tape == old else "new" if tape == new else "other"
        counts[what] += 1
        left = temporaries(trial.folder)
        left_total += len(left)
        if what == "other":
            problem(f"{name} during {kind} left a tape of {len(tape or b'')} bytes that is "
                    "neither the old nor the new one")
        if left and sig != signal.SIGKILL:
            problem(f"{name} left temporary files: {left}")
        for f in left:
            os.unlink(trial.path(f))
    print(f"{name} at random moments of {kind} (one run {statistics.median(times) * 1000:.1f} ms, "
          f"signals within {span * 1000:.1f} ms): {trials} trials, old tape {counts['old']}, "
          f"new tape {counts['new']}, anything else {counts['other']}; "
          f"temporary files left {left_total}")
    shutil.rmtree(trial.folder)


def full_file_system(tambrix, root):
    if os.geteuid() != 0:
        print("full file system: skipped (mounting a tmpfs needs root)")
        return
    mount = tempfile.mkdtemp(dir=root)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount],
                            capture_output=True)
    if result.returncode != 0:
        print("full file system: skipped (" + result.stderr.decode().strip() + ")")
        os.rmdir(mount)
        return
    try:
        print("full file system: a tmpfs of 64 KiB, filled to each level in turn")
        sources = tempfile.mkdtemp(dir=root)
        write(os.path.join(sources, "old.bas"), listing(0, 100))   # a tape of 9 KiB
        write(os.path.join(sources, "new.bas"), listing(1, 200))   # 18 KiB
        run(tambrix, ["old.bas", "old.tap"], sources)
        run(tambrix, ["new.bas", "new.tap"], sources)
        old = read(os.path.join(sources, "old.tap"))
        new = read(os.path.join(sources, "new.tap"))
        for append in (False, True):
            outcomes = []
            for filler_kib in range(0, 64, 4):
                for f in os.listdir(mount):
                    os.unlink(os.path.join(mount, f))
                write(os.path.join(mount, "out.tap"), old)
                try:
                    write(os.path.join(mount, "filler"), b"\0" * (filler_kib * 1024))
                except OSError:
                    break
                args = (["--append"] if append else []) + [os.path.join(sources, "new.bas"),
                                                           os.path.join(mount, "out.tap")]
                result = run(tambrix, args, sources)
                tape = read(os.path.join(mount, "out.tap"))
                whole = old + new if append else new
                what = "new" if tape == whole else "old" if tape == old else "OTHER"
                error = result.stderr.decode().strip().replace("\n", " | ")
                left = temporaries(mount)
                free = os.statvfs(mount)
                outcomes.append(f"{filler_kib:2d} KiB filled: exit {result.returncode}, "
                                f"{what} tape" + (f" ({error})" if error else "") +
                                (f", temporaries {left}" if left else "") +
                                f", {free.f_bavail * free.f_frsize // 1024} KiB free after")
                if what == "OTHER":
                    problem(f"a full disk left a spoilt tape ({filler_kib} KiB filled)")
                if what == "old" and (result.returncode != 1 or not error.startswith("ERROR - ")):
                    problem(f"a failed run said {error!r} with exit {result.returncode}")
                if what == "new" and result.returncode != 0:
                    problem(f"a run that wrote its tape ended with {result.returncode}")
                if left:
                    problem(f"temporary files left on a full disk: {left}")
            print(f"  {'appending 18 KiB to' if append else 'writing 18 KiB over'} "
                  "a tape of 9 KiB:")
            for line in outcomes:
                print("    " + line)
        shutil.rmtree(sources)
    finally:
        subprocess.run(["umount", mount])
        os.rmdir(mount)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tambrix", required=True)
    parser.add_argument("--quick", action="store_true", help="a bounded number of trials")
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()
    tambrix = os.path.abspath(options.tambrix)
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print(f"seed {seed}")
    rounds, kills = (2, 12) if options.quick else (20, 200)
    root = tempfile.mkdtemp(prefix="tbx-stress-")
    try:
        parallel_writes(tambrix, root, rounds)
        parallel_appends(tambrix, root, rounds)
        for sig in (signal.SIGKILL, signal.SIGINT, signal.SIGTERM):
            for append in (False, True):
                killed_runs(tambrix, root, kills, sig, append, rng)
        full_file_system(tambrix, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
