#!/usr/bin/env python3
"""Convert each listing in examples/emulator/ and run its tape on a Spectrum.

Usage: run_emulator_tests.py [--keep DIR] [--media LIST] [--wav-table all]
                             TAMBRIX [NAME...]

For X.bas: `TAMBRIX -q [args from X.args] X.bas X.tap`, run in the work
folder, where X.py (if there is one) has first written the block files the
args name; the tape is loaded into Fuse (RUN is typed unless the args hold
-a, whose autostart must run it) and every line of X.expect must be a whole
screen row, in that order (trailing blanks ignored). Where X.renumber
exists, the tape is renumbered as well, `tambrix-list --labels --renumber
X.tap | TAMBRIX -q SWITCHES -` with the switches of its first line, and run
again: it must print the same rows, but for the report, which is its second
line. Exit status 0 only when every case passes.
--keep DIR leaves the tapes and the last screenshot of each case (PNG) there.

Each case is run from each medium of --media (default tap,tzx,wav): the
TAP and the TZX (`--format=tzx`) loaded with Fuse's tape traps, the WAV
recording (`--format=wav`) played to the ROM's own loader with the traps
and the loader acceleration off. The WAV of each case takes the next of
the six settings (22,050, 44,100 and 48,000 Hz at 8 and 16 bits), so that
a run of six cases or more plays them all; --wav-table all plays every
case at every setting.
"""

import argparse
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zx_screen  # noqa: E402

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "..", "..", "examples", "emulator")


def ReadLines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip() for line in f.read().splitlines()]


def Compare(expected, screen):
    """None when every expected line is a row, in order; else what is missing."""
    rows = [row.rstrip() for row in screen]
    at = 0
    for line in expected:
        if not line:
            continue
        while at < len(rows) and rows[at] != line:
            at += 1
        if at == len(rows):
            return "no row %r after the rows matched before it" % line
        at += 1
    return None


WAV_SETTINGS = [(22050, 8), (44100, 16), (48000, 8), (22050, 16), (44100, 8), (48000, 16)]


def RunScreen(tape, expected, autostart, png, traps=True, timeout=60):
    """None when the tape's screen shows the expected rows, else a message."""
    try:
        screen = zx_screen.RunTape(tape, typeRun=not autostart, timeout=timeout, png=png,
                                   traps=traps)
    except (zx_screen.EmulatorError, OSError, subprocess.TimeoutExpired) as e:
        return "emulator: %s" % e
    missing = Compare(expected, screen)
    if missing:
        return "%s; screen:\n%s" % (missing, "\n".join("  |" + r.rstrip() for r in screen))
    return None


def Made(command, what, **kwargs):
    """None when the command ran and succeeded, else a message."""
    try:
        made = subprocess.run(command, capture_output=True, timeout=30, **kwargs)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "%s: %s" % (what, e)
    if made.returncode != 0:
        return "%s exited %d: %s" % (
            what, made.returncode, (made.stdout + made.stderr).decode(errors="replace").strip())
    return None


def RunOtherMedium(tambrix, name, workDir, medium, wav=None):
    """None on a pass, else a message: the case written as --format=medium
    (a WAV at wav's rate and bits) and run from that file."""
    base = os.path.join(EXAMPLES, name)
    args = []
    if os.path.exists(base + ".args"):
        args = shlex.split(" ".join(ReadLines(base + ".args")))
    stem = name if not wav else "%s-%d-%d" % (name, wav[0], wav[1])
    tape = os.path.join(workDir, stem + "." + medium)
    options = ["--format=" + medium]
    if wav:
        options += ["--wav-rate=%d" % wav[0], "--wav-bits=%d" % wav[1]]
    if os.path.exists(base + ".py"):
        blocks = subprocess.run([sys.executable, base + ".py", workDir],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if blocks.returncode != 0:
            return "%s.py exited %d" % (name, blocks.returncode)
    problem = Made([tambrix, "-q"] + options + args + [base + ".bas", tape],
                   "tambrix", cwd=workDir)
    if problem:
        return problem
    autostart = any(a.startswith("-a") for a in args)
    # A recording plays in real time to the ROM; Fuse runs it at full speed,
    # but a long one still takes a while.
    return RunScreen(tape, ReadLines(base + ".expect"), autostart,
                     os.path.join(workDir, stem + ".png"), traps=medium != "wav",
                     timeout=180 if medium == "wav" else 60)


def RunCase(tambrix, name, workDir):
    """None on a pass, else a message."""
    base = os.path.join(EXAMPLES, name)
    args = []
    if os.path.exists(base + ".args"):
        args = shlex.split(" ".join(ReadLines(base + ".args")))
    tape = os.path.join(workDir, name + ".tap")
    if os.path.exists(base + ".py"):
        blocks = subprocess.run([sys.executable, base + ".py", workDir],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if blocks.returncode != 0:
            return "%s.py exited %d: %s" % (name, blocks.returncode,
                                            blocks.stderr.decode(errors="replace").strip())
    try:
        made = subprocess.run([tambrix, "-q"] + args + [base + ".bas", tape],
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=30, cwd=workDir)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "tambrix: %s" % e
    if made.returncode != 0 or not os.path.exists(tape):
        return "tambrix exited %d: %s" % (
            made.returncode, (made.stdout + made.stderr).decode(errors="replace").strip())
    autostart = any(a.startswith("-a") for a in args)
    expected = ReadLines(base + ".expect")
    problem = RunScreen(tape, expected, autostart, os.path.join(workDir, name + ".png"))
    if problem or not os.path.exists(base + ".renumber"):
        return problem
    switches, report = ReadLines(base + ".renumber")[:2]
    lister = os.path.join(os.path.dirname(tambrix), "tambrix-list")
    renumbered = os.path.join(workDir, name + "-renumbered.tap")
    with open(tape, "rb") as old:
        listing = subprocess.run([lister, "-q", "-w", "--labels", "--renumber", "-"],
                                 stdin=old, capture_output=True, timeout=30)
    if listing.returncode not in (0, 3) or not listing.stdout:
        return "tambrix-list exited %d" % listing.returncode
    problem = Made([tambrix, "-q"] + shlex.split(switches) + args + ["-", renumbered],
                   "tambrix " + switches, input=listing.stdout)
    if problem:
        return "renumbered: " + problem
    with open(tape, "rb") as a, open(renumbered, "rb") as b:
        if a.read() == b.read():
            return "renumbered: the tape did not change"
    problem = RunScreen(renumbered, expected[:-1] + [report], autostart,
                        os.path.join(workDir, name + "-renumbered.png"))
    return "renumbered: " + problem if problem else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--keep", help="keep tapes and screenshots here")
    parser.add_argument("tambrix")
    parser.add_argument("names", nargs="*", help="cases to run (default: all)")
    parser.add_argument("--media", default="tap,tzx,wav",
                        help="the media to run each case from (default tap,tzx,wav)")
    parser.add_argument("--wav-table", choices=["cycle", "all"], default="cycle",
                        help="cycle: one WAV setting a case in turn; all: every setting")
    options = parser.parse_args()
    # Turn a kill into an exception so the emulator is ended too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    tambrix = os.path.abspath(options.tambrix)
    missing = [t for t in ("Xvfb", "fuse-sdl", "xdotool", "xwd") if not shutil.which(t)]
    if not os.path.exists(zx_screen.ROM):
        missing.append(zx_screen.ROM)
    if missing:
        print("missing %s: apt-get install fuse-emulator-sdl opense-basic xvfb "
              "xdotool x11-apps" % ", ".join(missing), file=sys.stderr)
        return 1
    names = options.names or sorted(
        f[:-4] for f in os.listdir(EXAMPLES) if f.endswith(".bas"))
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="emulator-tests-") as scratch:
        workDir = os.path.abspath(options.keep or scratch)
        os.makedirs(workDir, exist_ok=True)
        runs = []
        media = options.media.split(",")
        for index, name in enumerate(names):
            if "tap" in media:
                runs.append((name, name, lambda n=name: RunCase(tambrix, n, workDir)))
            if "tzx" in media:
                runs.append((name + " (tzx)", name,
                             lambda n=name: RunOtherMedium(tambrix, n, workDir, "tzx")))
            if "wav" in media:
                table = WAV_SETTINGS if options.wav_table == "all" else \
                    [WAV_SETTINGS[index % len(WAV_SETTINGS)]]
                for wav in table:
                    runs.append(("%s (wav, %d Hz, %d bits)" % (name, wav[0], wav[1]), name,
                                 lambda n=name, w=wav: RunOtherMedium(tambrix, n, workDir,
                                                                      "wav", w)))
        for shown, name, run in runs:
            problem = run()
            if problem is None:
                passed += 1
                print("PASS %s" % shown)
            else:
                failed += 1
                print("FAIL %s: %s" % (shown, problem))
            sys.stdout.flush()
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
