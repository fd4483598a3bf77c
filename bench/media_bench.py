#!/usr/bin/env python3
"""The media of --format against the TAP, whole processes on the largest
program (bench/large.bas, 41,462 bytes): the median time of each format
and its ratio to the TAP's (the goal: at most 1.5), the WAV's speed
against the time the recording plays (the goal: at least 500 times), and
the peak memory of a recording of 20 minutes against a short one and
against the same blocks recorded small (the goal: the same peak).

    python3 bench/media_bench.py [path/to/tambrix] [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LARGE = os.path.join(HERE, "large.bas")
FORMATS = ["tap", "tzx", "wav", "plus3dos", "raw", "dsk", "trd", "scl", "mdr"]
NULL = os.open(os.devnull, os.O_WRONLY)


def run(argv, cwd):
    start = time.perf_counter()
    proc = subprocess.run(argv, cwd=cwd, stdout=NULL, stderr=NULL)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("%s exited with %d" % (" ".join(argv), proc.returncode))
    return elapsed


def peak_memory(argv, cwd):
    """Peak resident memory in KiB, as GNU time reports it."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(argv), r.stderr))
    return int(r.stderr.strip().splitlines()[-1])


def wav_seconds(path):
    with open(path, "rb") as f:
        header = f.read(44)
    rate = int.from_bytes(header[24:28], "little")
    per_sample = int.from_bytes(header[32:34], "little")
    data = int.from_bytes(header[40:44], "little")
    return data / per_sample / rate


def main():
    tambrix = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tambrix")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    with tempfile.TemporaryDirectory(prefix="media-bench-") as work:
        # The same whole tape for every medium that takes blocks: the
        # program and a CODE file; the program alone for +3DOS and raw.
        with open(os.path.join(work, "code.bin"), "wb") as f:
            f.write(bytes(range(256)) * 24)
        times = {}
        print("%-9s %10s %8s %12s" % ("format", "median ms", "vs tap", "output bytes"))
        for fmt in FORMATS:
            argv = [tambrix, "-q", "--format=" + fmt, LARGE, os.path.join(work, "out")]
            if fmt not in ("plus3dos", "raw"):
                argv.append("--code=code.bin@32768:code")
            times[fmt] = statistics.median(run(argv, work) for _ in range(runs))
            made = [n for n in os.listdir(work) if n.startswith("out.")]
            size = os.path.getsize(os.path.join(work, made[0]))
            for n in made:
                os.unlink(os.path.join(work, n))
            print("%-9s %10.2f %8.2f %12d" % (fmt, times[fmt] * 1000,
                                              times[fmt] / times["tap"], size))
            # The TAP of the program alone, for the two that hold only it.
        tap_alone = statistics.median(
            run([tambrix, "-q", LARGE, os.path.join(work, "alone")], work) for _ in range(runs))
        print("(the TAP of the program alone, as +3DOS and raw hold it: %.2f ms)"
              % (tap_alone * 1000))

        print()
        print("%-16s %10s %12s %10s" % ("WAV", "ms", "plays s", "x real"))
        for rate, bits in ((44100, 8), (96000, 16)):
            out = os.path.join(work, "speed.wav")
            argv = [tambrix, "-q", "--format=wav", "--wav-rate=%d" % rate,
                    "--wav-bits=%d" % bits, LARGE, out, "--code=code.bin@32768:code"]
            took = statistics.median(run(argv, work) for _ in range(max(3, runs // 4)))
            plays = wav_seconds(out)
            os.unlink(out)
            print("%-16s %10.1f %12.1f %10.0f" % ("%d Hz %d bits" % (rate, bits),
                                                  took * 1000, plays, plays / took))

        print()
        # 20 minutes: the program and three CODE files of 48 KiB and one of
        # 20,000 bytes; a short one: a program of one line.
        with open(os.path.join(work, "big.bin"), "wb") as f:
            f.write(bytes((i * 7) & 0xFF for i in range(49152)))
        with open(os.path.join(work, "mid.bin"), "wb") as f:
            f.write(bytes((i * 5) & 0xFF for i in range(20000)))
        with open(os.path.join(work, "short.bas"), "w") as f:
            f.write("10 PRINT \"HI\"\n")
        long_blocks = ["--code=big.bin@16384:a", "--code=big.bin@16384:b",
                       "--code=big.bin@16384:c", "--code=mid.bin@32768:d"]
        # The TAP of the same input shows what the input itself takes: the
        # blocks, the program and the loader check's statements.
        print("%-34s %10s %12s %10s %14s" % ("recording", "plays min", "bytes", "peak KiB",
                                             "same as TAP"))
        cases = [
            ("short, 44100 Hz 8 bits", ["short.bas", "s.wav"], "s.wav"),
            ("20 minutes, 44100 Hz 8 bits", [LARGE, "l.wav"] + long_blocks, "l.wav"),
            ("20 minutes, 96000 Hz 16 bits", ["--wav-rate=96000", "--wav-bits=16", LARGE,
                                              "h.wav"] + long_blocks, "h.wav"),
            ("the same blocks, 11025 Hz 8 bits", ["--wav-rate=11025", LARGE, "t.wav"]
             + long_blocks, "t.wav"),
        ]
        for name, args, out in cases:
            peak = peak_memory([tambrix, "-q", "--format=wav"] + args, work)
            path = os.path.join(work, out)
            plays, size = wav_seconds(path) / 60, os.path.getsize(path)
            os.unlink(path)
            tap_args = [a for a in args if not a.startswith("--wav-")]
            tap_args = [a[:-4] + ".tap" if a == out else a for a in tap_args]
            tap_peak = peak_memory([tambrix, "-q"] + tap_args, work)
            print("%-34s %10.1f %12d %10d %14d" % (name, plays, size, peak, tap_peak))


if __name__ == "__main__":
    main()
