#!/usr/bin/env python3
"""Takes what the web page draws a listing with from a 16 KiB Spectrum ROM:
its character set (768 bytes from 3D00h, characters 32 to 127, eight rows
each, top row first) into FONT, and the names it lists the keywords A5h to
FFh by (its token table, each name's last letter with bit 7 set) into
TOKENS as a JSON list.

    extract_rom.py ROM FONT TOKENS
"""
import json
import sys

FONT_START, FONT_SIZE = 0x3D00, 96 * 8
KEYWORDS = 0xFF - 0xA5 + 1
# The table starts with RND and INKEY$, wherever the ROM keeps it.
TABLE_START = b"RN\xc4INKEY\xa4"


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    rom_name, font_name, tokens_name = sys.argv[1:]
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
    at = data.find(TABLE_START)
    names, name = [], ""
    while at >= 0 and at < len(data) and len(names) < KEYWORDS:
        name += chr(data[at] & 0x7F)
        if data[at] & 0x80:
            names.append(name)
            name = ""
        at += 1
    if len(names) != KEYWORDS or not all(n.isprintable() for n in names):
        print(f"{rom_name}: no token table of {KEYWORDS} names", file=sys.stderr)
        return 1
    with open(font_name, "wb") as out:
        out.write(font)
    with open(tokens_name, "w", encoding="ascii") as out:
        json.dump(names, out)
        out.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
