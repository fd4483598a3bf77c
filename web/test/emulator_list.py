#!/usr/bin/env python3
"""Loads a TAP file on the emulated Spectrum of the emulator tests (Fuse
with the OpenSE BASIC ROM, under its own Xvfb), clears the screen, types
LIST and prints the screen's 24 rows as text, one a line.

Usage: emulator_list.py TAPE [PNG]
"""
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "emulator"))
import zx_screen  # noqa: E402


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[-1])
    spectrum = zx_screen.Spectrum(sys.argv[1])
    try:
        deadline = time.monotonic() + 90
        spectrum.WaitFor(lambda l: any(c.strip() for c in l), deadline, "the ROM to start")
        spectrum.Command('load ""', deadline)
        reported = lambda l: any(zx_screen.REPORT.search(r.rstrip()) for r in l[-2:])
        spectrum.WaitFor(reported, deadline, "the tape to load")
        spectrum.Command("cls", deadline)
        spectrum.Command("list", deadline)
        rows = spectrum.WaitFor(reported, deadline, "the listing")
        if len(sys.argv) == 3:
            zx_screen.WritePng(spectrum.xwd, sys.argv[2])
    finally:
        spectrum.close()
    for row in rows:
        print(row)


if __name__ == "__main__":
    main()
