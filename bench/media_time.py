#!/usr/bin/env python3
"""tambrix-list on every medium of the large bundled listing against the
same on its TAP (median of many runs, interleaved), and audio: how many
times faster than it plays a recording is decoded, and the peak memory of
a one-minute recording against a thirty-minute one (it streams).

    python3 bench/media_time.py [BUILD_DIR] [runs]

Needs tapeconv and snapconv (fuse-emulator-utils) and tape2wav, sox for the
recordings; a medium whose tool is missing is left out.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NULL = os.open(os.devnull, os.O_WRONLY)


def run(argv):
    """Wall time and peak resident KiB of one process."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, NULL, 1),
                                       (os.POSIX_SPAWN_DUP2, NULL, 2)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 3):
        sys.exit("%s exited with %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return elapsed, usage.ru_maxrss


def sna_of(tap, path):
    data = tap[2 + 19 + 2 + 1:-1]
    memory = bytearray(49152)
    prog = 23755
    memory[prog - 16384:prog - 16384 + len(data)] = data
    end = prog + len(data)
    memory[end - 16384] = 0x80
    for address, value in ((23635, prog), (23627, end), (23641, end + 1)):
        memory[address - 16384:address - 16382] = value.to_bytes(2, "little")
    with open(path, "wb") as f:
        f.write(bytes(23) + bytes([0x00, 0xFF]) + bytes(2) + bytes(memory))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    tambrix, lister = os.path.join(build, "tambrix"), os.path.join(build, "tambrix-list")
    listing = os.path.join(HERE, "large.bas")
    with tempfile.TemporaryDirectory() as tmp:
        def path(name):
            return os.path.join(tmp, name)
        subprocess.run([tambrix, "-q", listing, path("large.tap")], check=True)
        with open(path("large.tap"), "rb") as f:
            tap = f.read()
        media = {"TAP": path("large.tap")}
        for fmt in ("tzx", "dsk", "trd", "scl", "mdr"):
            subprocess.run([tambrix, "-q", "--format=" + fmt, listing, path("large." + fmt)],
                           check=True)
            media[fmt.upper() + " (--format)"] = path("large." + fmt)
        if shutil.which("tapeconv"):
            for ext in ("tzx", "csw"):
                subprocess.run(["tapeconv", path("large.tap"), path("t." + ext)], check=True,
                               capture_output=True)
                media[ext.upper() + " (tapeconv)"] = path("t." + ext)
        sna_of(tap, path("large.sna"))
        media["SNA"] = path("large.sna")
        if shutil.which("snapconv"):
            for ext in ("z80", "szx"):
                subprocess.run(["snapconv", path("large.sna"), path("large." + ext)], check=True,
                               capture_output=True)
                media[ext.upper() + " (snapconv)"] = path("large." + ext)
        for argv in ([lister, p] for p in media.values()):
            for _ in range(5):
                run(argv)  # warm the caches
        times = {name: [] for name in media}
        for _ in range(runs):
            for name, medium in media.items():
                times[name].append(run([lister, medium, path("out.bas")])[0])
        base = statistics.median(times["TAP"])
        print("tambrix-list on large.bas (%d bytes of program), %d runs each:" % (len(tap), runs))
        for name in media:
            t = statistics.median(times[name])
            print("  %-18s %7.3f ms  %.2fx the TAP" % (name, t * 1e3, t / base))

        if not (shutil.which("tape2wav") and shutil.which("sox")):
            return
        subprocess.run(["tape2wav", path("large.tap"), path("one.wav")], check=True,
                       capture_output=True)
        seconds = float(subprocess.run(["soxi", "-D", path("one.wav")], capture_output=True,
                                       text=True, check=True).stdout)
        # Thirty minutes: the recording again and again.
        copies = int(30 * 60 / seconds) + 1
        subprocess.run(["sox"] + [path("one.wav")] * copies + [path("long.wav")], check=True)
        long_seconds = seconds * copies
        for name, wav, length in (("one recording", path("one.wav"), seconds),
                                  ("30 minutes", path("long.wav"), long_seconds)):
            best = None
            peak = 0
            for _ in range(3):
                t, rss = run([lister, "-q", "-w", wav, path("out.bas")])
                best = t if best is None else min(best, t)
                peak = max(peak, rss)
            print("  WAV %-14s %6.1f s of audio (%4d MiB): %7.1f ms, %6.0fx real time, "
                  "peak %d KiB" % (name, length, os.path.getsize(wav) >> 20, best * 1e3,
                                   length / best, peak))


main()
