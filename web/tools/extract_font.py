#!/usr/bin/env python3
"""Writes the character set of a 16 KiB Spectrum ROM: 768 bytes from 3D00h,
characters 32 to 127, eight rows each, top row first."""
import sys

FONT_START, FONT_SIZE = 0x3D00, 96 * 8


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: extract_font.py ROM FONT", file=sys.stderr)
        return 2
    rom_name, font_name = sys.argv[1:]
    try:
        with open(rom_name, "rb") as rom:
            data = rom.read()
    except OSError as error:
        print(f"{rom_name}: {error.strerror} (Debian's opense-basic installs it)", file=sys.stderr)
        return 1
    if len(data) != 16384:
        print(f"{rom_name}: {len(data)} bytes, no 16 KiB ROM", file=sys.stderr)
        return 1
    font = data[FONT_START:FONT_START + FONT_SIZE]
    # The space is blank and the copyright sign (7Fh) is not: a ROM that
    # keeps its characters elsewhere fails here instead of giving garbage.
    if any(font[0:8]) or not any(font[95 * 8:96 * 8]):
        print(f"{rom_name}: no character set at 3D00h", file=sys.stderr)
        return 1
    with open(font_name, "wb") as out:
        out.write(font)
    return 0


if __name__ == "__main__":
    sys.exit(main())
