#!/usr/bin/env python3
"""The audio table: recordings of the project's tapes, damaged as cassettes
are, read by tambrix-list, by audio2tape (fuse-emulator-utils) and by the
Spectrum's own ROM loader (Fuse, tape traps off, the OpenSE ROM, headless
under Xvfb). A reading counts when it gives the TAP back: tambrix-list's
listing equals its listing of the TAP, audio2tape's tape converted by
tapeconv equals the TAP byte for byte, the ROM's LOAD "" ends in "OK".

Usage: audio_table.py [--no-fuse] [--keep DIR] BUILD_DIR [NAME...]
NAME: listings of examples/ and tests/cases/ (default: hello tour).
Recordings come from tape2wav and, where tambrix has it, --format=wav.
Prints a Markdown table; exit status 0 when tambrix-list read every
recording that the ROM loader read.
"""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "emulator"))

DAMAGES = [
    ("clean", "cp IN OUT"),
    ("11025 Hz 8 bits", "sox IN -r 11025 -b 8 OUT"),
    ("22050 Hz 16 bits", "sox IN -r 22050 -b 16 OUT"),
    ("48000 Hz 16 bits", "sox IN -r 48000 -b 16 OUT"),
    ("96000 Hz 16 bits", "sox IN -r 96000 -b 16 OUT"),
    ("24 bits", "sox IN -b 24 OUT"),
    ("stereo", "sox IN -c 2 OUT"),
    ("inverted", "sox IN OUT vol -1"),
    ("speed +10%", "sox IN OUT speed 1.1"),
    ("speed -10%", "sox IN OUT speed 0.9"),
    ("-6 dB", "sox IN -b 16 OUT vol -6dB"),
    ("-20 dB", "sox IN -b 16 OUT vol -20dB"),
    ("white noise 20 dB SNR",
     "sox -n -r $(soxi -r IN) -b 16 noise.wav synth $(soxi -D IN) whitenoise vol 0.173 && "
     "sox -m IN noise.wav -b 16 OUT"),
    ("DC offset", "sox IN -b 16 OUT vol 0.5 dcshift 0.3"),
    ("low-pass 4 kHz", "sox IN -b 16 OUT lowpass 4000"),
    ("wow", None),
    # Beyond what the table asks: harder than any cassette should be.
    ("8000 Hz 8 bits", "sox IN -r 8000 -b 8 OUT"),
    ("speed +20%", "sox IN OUT speed 1.2"),
    ("white noise 10 dB SNR",
     "sox -n -r $(soxi -r IN) -b 16 noise.wav synth $(soxi -D IN) whitenoise vol 0.548 && "
     "sox -m IN noise.wav -b 16 OUT"),
    ("low-pass 2 kHz", "sox IN -b 16 OUT lowpass 2000"),
]


def Wow(source, target):
    """Speed swinging by 3% once every two seconds (sox has no such effect)."""
    with wave.open(source, "rb") as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    if width == 1:
        samples = [b - 128 for b in raw[::channels]]
        scale = 256
    else:
        samples = list(struct.unpack("<%dh" % (len(raw) // 2), raw))[::channels]
        scale = 1
    out = bytearray()
    at = 0.0
    while at + 1 < len(samples):
        i = int(at)
        f = at - i
        v = int(round((samples[i] + (samples[i + 1] - samples[i]) * f) * scale))
        out += struct.pack("<h", max(-32768, min(32767, v)))
        at += 1 + 0.03 * math.sin(2 * math.pi * at / rate / 2.0)
    with wave.open(target, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(out))


def Run(command, cwd, timeout=120, **kwargs):
    return subprocess.run(command, cwd=cwd, capture_output=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, **kwargs)


def ListingOf(lister, path, cwd):
    r = Run([lister, path], cwd)
    return r.returncode, r.stdout


def ByAudio2tape(wav, tap, cwd):
    if Run(["audio2tape", wav, "a2t.tzx"], cwd).returncode != 0:
        return False
    if Run(["tapeconv", "a2t.tzx", "a2t.tap"], cwd).returncode != 0:
        return False
    with open(os.path.join(cwd, "a2t.tap"), "rb") as a, open(tap, "rb") as b:
        return a.read() == b.read()


def ByRom(wav):
    import zx_screen
    try:
        screen = zx_screen.RunTape(wav, typeRun=False, timeout=240, traps=False)
    except Exception:  # a load that never ends is a failure too
        return False
    return any(r.startswith("0 OK") or r.startswith("OK") for r in screen[-2:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--no-fuse", action="store_true", help="leave out the ROM loader")
    parser.add_argument("--keep", help="keep the recordings here")
    parser.add_argument("build")
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()
    tambrix = os.path.abspath(os.path.join(options.build, "tambrix"))
    lister = os.path.abspath(os.path.join(options.build, "tambrix-list"))
    names = options.names or ["hello", "tour"]
    fuse = not options.no_fuse and all(shutil.which(t) for t in ("fuse-sdl", "Xvfb", "xdotool"))
    counts = {d[0]: [0, 0, 0, 0] for d in DAMAGES}  # recordings, ours, audio2tape, ROM
    romMissedOurs = 0
    work = options.keep or tempfile.mkdtemp(prefix="audio-table-")
    os.makedirs(work, exist_ok=True)
    writesWav = Run([tambrix, "--help"], work).stdout.find(b"--format") >= 0
    try:
        for name in names:
            source = None
            for folder in ("examples", os.path.join("tests", "cases")):
                candidate = os.path.join(ROOT, folder, name + ".bas")
                if os.path.exists(candidate):
                    source = candidate
            tap = os.path.join(work, name + ".tap")
            Run([tambrix, "-q", source, tap], work)
            expected = ListingOf(lister, tap, work)
            recorders = [("tape2wav", ["tape2wav", tap, name + "-t2w.wav"], name + "-t2w.wav")]
            if writesWav:
                recorders.append(("tambrix", [tambrix, "-q", "--format=wav", source,
                                              name + "-own.wav"], name + "-own.wav"))
            for recorder, command, clean in recorders:
                Run(command, work)
                for damage, sox in DAMAGES:
                    damaged = os.path.join(work, "%s-%s-%s.wav" % (
                        name, recorder, damage.replace(" ", "_").replace("%", "")))
                    if sox is None:
                        Wow(os.path.join(work, clean), damaged)
                    else:
                        Run(["bash", "-c", sox.replace("IN", clean).replace("OUT", damaged)], work)
                    row = counts[damage]
                    row[0] += 1
                    ours = ListingOf(lister, damaged, work) == expected
                    row[1] += ours
                    row[2] += ByAudio2tape(damaged, tap, work)
                    if fuse:
                        rom = ByRom(damaged)
                        row[3] += rom
                        romMissedOurs += rom and not ours
                    print("%s %s %s: tambrix-list %s" % (name, recorder, damage,
                                                         "ok" if ours else "FAILED"),
                          file=sys.stderr)
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("| damage | recordings | tambrix-list | audio2tape | ROM loader (Fuse) |")
    print("|---|---|---|---|---|")
    for damage, _ in DAMAGES:
        n, ours, a2t, rom = counts[damage]
        print("| %s | %d | %d | %d | %s |" % (damage, n, ours, a2t, rom if fuse else "not run"))
    return 1 if romMissedOurs else 0


if __name__ == "__main__":
    sys.exit(main())
