#!/usr/bin/env python3
"""Writes the two block files of the whole-tape example into DIR.

Usage: wholetape.py DIR

title.scr: a 6912-byte loading screen, its text drawn with the ROM's own
character set so that the screen reader can read it back. game.bin: a few
bytes of hand-assembled Z80 code for 32768 that turns the border red (and
keeps it red: BASIC takes its border colour from BORDCR when it reports),
copies the ROM's glyphs of "CODE RAN" into the screen and returns to BASIC.
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "emulator"))
import zx_screen  # noqa: E402

ORIGIN = 32768
PAPER_WHITE_INK_BLACK = 0x38
PAPER_BLUE_INK_YELLOW = 0x0E


def CellAddress(row, column):
    """The first pixel byte of a character cell: the screen's thirds,
    each of eight rows of cells, each cell's eight lines 256 bytes apart."""
    return 0x4000 + ((row & 0x18) << 8) + ((row & 7) << 5) + column


def Screen(rom):
    pixels = bytearray(6144)
    attributes = bytearray([PAPER_WHITE_INK_BLACK] * 768)

    def Text(row, column, text):
        for i, char in enumerate(text):
            glyph = rom[zx_screen.CHARSET + 8 * (ord(char) - 32):][:8]
            for line in range(8):
                pixels[CellAddress(row, column + i) - 0x4000 + 256 * line] = glyph[line]

    def Bar(row):
        for column in range(32):
            for line in range(8):
                at = CellAddress(row, column) - 0x4000 + 256 * line
                pixels[at] = 0xAA if line % 2 == 0 else 0x55
            attributes[32 * row + column] = PAPER_BLUE_INK_YELLOW

    Bar(4)
    Text(6, 9, "LOADING SCREEN")
    Text(8, 10, "MADE BY A TEST")
    Bar(10)
    return bytes(pixels + attributes)


def Code():
    text = ORIGIN + 44  # behind the 44 bytes of code
    target = CellAddress(12, 12)
    code = bytes([
        0x3E, 0x02,                      # LD A,2          red
        0xD3, 0xFE,                      # OUT (254),A     border
        0x3E, 0x17,                      # LD A,17h        red paper, white ink
        0x32, 0x48, 0x5C,                # LD (5C48h),A    BORDCR
        0x21, text & 0xFF, text >> 8,    # LD HL,text
        0x11, target & 0xFF, target >> 8,  # LD DE,cell (12,12)
        0x7E,                            # next: LD A,(HL)
        0xB7,                            # OR A
        0xC8,                            # RET Z           end of text
        0xE5,                            # PUSH HL
        0xD5,                            # PUSH DE
        0x6F,                            # LD L,A
        0x26, 0x00,                      # LD H,0
        0x29, 0x29, 0x29,                # ADD HL,HL (x3)  code * 8
        0x01, 0x00, 0x3C,                # LD BC,3C00h     glyphs of codes 32 on
        0x09,                            # ADD HL,BC
        0x06, 0x08,                      # LD B,8
        0x7E,                            # line: LD A,(HL)
        0x12,                            # LD (DE),A
        0x23,                            # INC HL
        0x14,                            # INC D           next pixel line
        0x10, 0xFA,                      # DJNZ line
        0xD1,                            # POP DE
        0xE1,                            # POP HL
        0x23,                            # INC HL
        0x1C,                            # INC E           next cell
        0x18, 0xE3,                      # JR next
    ])
    assert len(code) == 44
    return code + b"CODE RAN\0"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    with open(zx_screen.ROM, "rb") as f:
        rom = f.read()
    with open(os.path.join(sys.argv[1], "title.scr"), "wb") as f:
        f.write(Screen(rom))
    with open(os.path.join(sys.argv[1], "game.bin"), "wb") as f:
        f.write(Code())
    return 0


if __name__ == "__main__":
    sys.exit(main())
