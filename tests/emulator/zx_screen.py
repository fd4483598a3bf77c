#!/usr/bin/env python3
"""Run a TAP file on an emulated 48K Spectrum and print its screen as text.

Fuse (SDL) runs headless under its own Xvfb with the OpenSE BASIC ROM. We
type LOAD "" (and RUN, if asked), wait until BASIC shows a report, take a
screenshot of the window with xwd and read it back as 24 lines of 32
characters by matching each 8x8 cell against the ROM's own character set.

Usage: zx_screen.py [--run] [--timeout S] [--png FILE] TAPE
"""

import argparse
import ctypes
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROM = "/usr/share/spectrum-roms/opense.rom"
CHARSET = 0x3D00  # 96 glyphs, codes 32 to 127, 8 bytes each

# Fuse's unfiltered window: the 256x192 picture inside a 32/24 pixel border.
WINDOW_W, WINDOW_H = 320, 240
BORDER_X, BORDER_Y = 32, 24

UNKNOWN = "\u2592"  # a cell that is no ROM glyph (a UDG, a cursor)
# Codes whose Spectrum glyph is not the ASCII one.
SPECIAL = {0x5E: "\u2191", 0x60: "\u00a3", 0x7F: "\u00a9"}

# A report in the lower screen ("OK, 30:1", "Variable not found, 20:1")
# means BASIC is back at the editor.
REPORT = re.compile(r"\S.*, \d+:\d+$")

# A key must stay down for a few 50 Hz keyboard scans to be seen once.
KEY_HOLD = 0.08


class EmulatorError(Exception):
    pass


def _DieWithParent():
    # Linux's PR_SET_PDEATHSIG: even a SIGKILLed harness leaves no emulator.
    # SIGTERM, so that Xvfb still removes its socket and lock.
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)
    except (OSError, AttributeError):
        pass


def LoadCharset(romPath):
    """Glyph bitmap (8 bytes, either polarity) -> character."""
    with open(romPath, "rb") as f:
        rom = f.read()
    if len(rom) != 16384:
        raise EmulatorError("%s is not a 16K ROM" % romPath)
    glyphs = {}
    for code in range(32, 128):
        bits = rom[CHARSET + 8 * (code - 32):CHARSET + 8 * (code - 31)]
        char = SPECIAL.get(code, chr(code))
        glyphs[bits] = char
        glyphs[bytes(255 - b for b in bits)] = char
    return glyphs


def ParseXwd(data):
    """Returns (width, height, bytes per pixel, bytes per line, pixels)."""
    if len(data) < 100:
        raise EmulatorError("short xwd image")
    field = struct.unpack(">25I", data[:100])
    headerSize, version, pixmapFormat = field[0:3]
    width, height = field[4:6]
    bitsPerPixel, bytesPerLine, ncolors = field[11], field[12], field[19]
    if version != 7 or pixmapFormat != 2 or bitsPerPixel not in (24, 32):
        raise EmulatorError("unexpected xwd image (version %d, format %d, %d bpp)"
                            % (version, pixmapFormat, bitsPerPixel))
    start = headerSize + 12 * ncolors  # colour map entries are 12 bytes
    pixels = data[start:start + bytesPerLine * height]
    if len(pixels) < bytesPerLine * height:
        raise EmulatorError("truncated xwd image")
    return width, height, bitsPerPixel // 8, bytesPerLine, pixels


def ReadScreen(xwd, glyphs):
    """24 strings of 32 characters: what the Spectrum's screen shows."""
    width, height, bpp, stride, pixels = ParseXwd(xwd)
    scale = width // WINDOW_W
    if scale < 1 or width != WINDOW_W * scale or height != WINDOW_H * scale:
        raise EmulatorError("window is %dx%d, not a multiple of %dx%d"
                            % (width, height, WINDOW_W, WINDOW_H))
    # Sample the middle of each scaled Spectrum pixel.
    half = scale // 2

    def Pixel(x, y):
        at = ((BORDER_Y + y) * scale + half) * stride + \
             ((BORDER_X + x) * scale + half) * bpp
        return pixels[at:at + bpp]

    lines = []
    for row in range(24):
        line = []
        for col in range(32):
            cell = [[Pixel(col * 8 + x, row * 8 + y) for x in range(8)]
                    for y in range(8)]
            colours = {p for r in cell for p in r}
            if len(colours) == 1:
                line.append(" ")
                continue
            if len(colours) > 2:
                line.append(UNKNOWN)
                continue
            # Either colour may be the ink: the table holds both polarities.
            ink = cell[0][0]
            bits = bytes(sum(128 >> x for x in range(8) if r[x] == ink)
                         for r in cell)
            line.append(glyphs.get(bits, UNKNOWN))
        lines.append("".join(line))
    return lines


def WritePng(xwd, path):
    """Saves the screenshot as a PNG, for looking at a failing case."""
    width, height, bpp, stride, pixels = ParseXwd(xwd)
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        row = pixels[y * stride:y * stride + width * bpp]
        for x in range(0, width * bpp, bpp):
            raw += bytes((row[x + 2], row[x + 1], row[x]))  # BGR(X) in memory

    def Chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                Chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                Chunk(b"IDAT", zlib.compress(bytes(raw))) + Chunk(b"IEND", b""))


def Typed(lines, text):
    """The editor's line holds text and the cursor right behind it (no glyph),
    so no key was lost or doubled."""
    return any(l.startswith(text) and l[len(text)] == UNKNOWN for l in lines[-2:])


def Loading(traps):
    """Fuse's options for how a tape reaches the ROM. With traps the ROM's
    loader is skipped and the blocks are put in memory; without them (and
    without the loader acceleration, which skips the ROM's own edge loop)
    the recording is played to the ROM's loader as a tape deck plays it,
    only at the emulator's full speed."""
    if traps:
        return ["--traps"]
    return ["--no-traps", "--no-accelerate-loader", "--detect-loader"]


class Spectrum:
    """Xvfb plus Fuse, both ended by close() whatever happened."""

    def __init__(self, tape, romPath=ROM, traps=True):
        self.procs = []
        self.home = tempfile.mkdtemp(prefix="spectrum-screen-")
        self.glyphs = LoadCharset(romPath)
        self.xwd = b""
        try:
            self.display = self._StartXvfb()
            self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                        "HOME": self.home,
                        "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                        "DISPLAY": self.display,
                        "SDL_AUDIODRIVER": "dummy"}
            self.fuseLog = open(os.path.join(self.home, "fuse.log"), "wb")
            # --no-auto-load: its typist would fight ours.
            self.procs.append(subprocess.Popen(
                ["fuse-sdl", "--machine", "48", "--rom-48", romPath,
                 "--no-sound", "--no-autosave-settings", "--no-auto-load",
                 "--no-confirm-actions", "--fastload"] + Loading(traps) + [
                 "--graphics-filter", "normal", "--tape", os.path.abspath(tape)],
                env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                stdout=self.fuseLog, stderr=subprocess.STDOUT,
                preexec_fn=_DieWithParent))
            self.window = self._FindWindow(deadline=time.monotonic() + 15)
        except BaseException:
            self.close()
            raise

    def _StartXvfb(self):
        # -displayfd lets Xvfb pick a free display and say when it is ready.
        readEnd, writeEnd = os.pipe()
        logPath = os.path.join(self.home, "xvfb.log")
        try:
            with open(logPath, "wb") as log:
                self.procs.append(subprocess.Popen(
                    ["Xvfb", "-displayfd", str(writeEnd), "-screen", "0", "640x480x24",
                     "-nolisten", "tcp", "-noreset"],
                    pass_fds=(writeEnd,), stdin=subprocess.DEVNULL,
                    stdout=log, stderr=subprocess.STDOUT, cwd=self.home,
                    preexec_fn=_DieWithParent))
            os.close(writeEnd)
            writeEnd = -1
            answer = b""
            deadline = time.monotonic() + 15
            while not answer.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([readEnd], [], [], left)[0]:
                    raise EmulatorError("Xvfb did not start")
                chunk = os.read(readEnd, 16)
                if not chunk:
                    with open(logPath, "rb") as log:
                        raise EmulatorError("Xvfb exited: " +
                                            log.read().decode(errors="replace").strip())
                answer += chunk
            return ":" + answer.decode().strip()
        finally:
            os.close(readEnd)
            if writeEnd >= 0:
                os.close(writeEnd)

    def _Run(self, args, timeout=10):
        return subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)

    def _FindWindow(self, deadline):
        while time.monotonic() < deadline:
            if self.procs[-1].poll() is not None:
                raise EmulatorError("fuse-sdl exited: " + self.FuseLog())
            found = self._Run(["xdotool", "search", "--onlyvisible", "--name",
                               "^Fuse"]).stdout.split()
            if found:
                return found[0].decode()
            time.sleep(0.1)
        raise EmulatorError("no Fuse window appeared")

    def FuseLog(self):
        self.fuseLog.flush()
        with open(self.fuseLog.name, "rb") as f:
            return f.read().decode(errors="replace").strip()

    def Screen(self):
        shot = self._Run(["xwd", "-id", self.window, "-silent"])
        if shot.returncode != 0:
            raise EmulatorError("xwd failed: " + shot.stderr.decode(errors="replace"))
        self.xwd = shot.stdout
        return ReadScreen(self.xwd, self.glyphs)

    def Type(self, text, hold=KEY_HOLD):
        """Types printable text; '"' is Symbol Shift (Control) + P, '\\n' Enter."""
        args = ["xdotool", "windowfocus", self.window]
        for char in text:
            if char == '"':
                args += ["keydown", "Control_L", "sleep", "0.02"]
                key, modifier = "p", "Control_L"
            else:
                key, modifier = {" ": "space", "\n": "Return", "\b": "BackSpace"}.get(
                    char, char), None
            args += ["keydown", key, "sleep", str(hold),
                     "keyup", key, "sleep", str(hold)]
            if modifier:
                args += ["keyup", modifier, "sleep", str(hold)]
        done = self._Run(args, timeout=5 + 4 * hold * len(text))
        if done.returncode != 0:
            raise EmulatorError("xdotool failed: " + done.stderr.decode(errors="replace"))

    def WaitFor(self, ready, deadline, what):
        """Polls the screen until ready(lines) holds on two shots in a row."""
        last = None
        while True:
            lines = self.Screen()
            if ready(lines) and lines == last:
                return lines
            last = lines
            if time.monotonic() > deadline:
                raise EmulatorError("timed out waiting for %s; screen:\n%s"
                                    % (what, "\n".join(l.rstrip() for l in lines)))
            time.sleep(0.2)

    def Command(self, text, deadline):
        """Types a command in the editor, checks it arrived, presses Enter."""
        hold = KEY_HOLD
        for _ in range(3):
            self.Type(text, hold)
            lines = self.WaitFor(lambda l: True, deadline, "the editor")
            if Typed(lines, text):
                # Enter once more only if the line is still being edited
                # seconds later: a second Enter on an empty line would list.
                for _ in range(2):
                    self.Type("\n", hold)
                    try:
                        self.WaitFor(lambda l: not Typed(l, text),
                                     min(deadline, time.monotonic() + 5), "Enter")
                        return
                    except EmulatorError:
                        hold *= 2
                raise EmulatorError("Enter after %r was not taken" % text)
            # A key was lost or doubled (a starved emulator misses short
            # presses): wipe the line and type it again, slower.
            hold *= 2
            self.Type("\b" * 32, hold)
        raise EmulatorError("could not type %r; screen:\n%s"
                            % (text, "\n".join(l.rstrip() for l in lines)))

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=3)
        self.procs = []
        if getattr(self, "fuseLog", None):
            self.fuseLog.close()
        shutil.rmtree(self.home, ignore_errors=True)


def RunTape(tape, typeRun, timeout=60, png=None, traps=True):
    """Loads and runs a tape; returns the 24 screen lines once BASIC reports."""
    deadline = time.monotonic() + timeout
    spectrum = Spectrum(tape, traps=traps)
    try:
        # OpenSE BASIC's editor stays in L mode and tokenises typed words,
        # so commands are typed letter by letter, not as keyword keys.
        spectrum.WaitFor(lambda l: any(c.strip() for c in l), deadline, "the ROM to start")
        spectrum.Command('load ""', deadline)
        inReport = lambda l: any(REPORT.search(r.rstrip()) for r in l[-2:])
        if typeRun:
            lines = spectrum.WaitFor(inReport, deadline, "the tape to load")
            # Anything but OK ("Tape loading error") leaves nothing to run.
            if not any(r.startswith("OK, ") for r in lines[-2:]):
                raise EmulatorError("the tape did not load; screen:\n%s"
                                    % "\n".join(r.rstrip() for r in lines))
            spectrum.Command("run", deadline)
        return spectrum.WaitFor(inReport, deadline, "the program to end")
    finally:
        if png and spectrum.xwd:
            WritePng(spectrum.xwd, png)
        spectrum.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("tape")
    parser.add_argument("--run", action="store_true", help="type RUN after loading")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--png", help="also save the last screenshot here")
    parser.add_argument("--no-traps", action="store_true",
                        help="play the recording to the ROM's loader")
    options = parser.parse_args()
    # Turn a kill into an exception so the emulator is ended too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        lines = RunTape(options.tape, options.run, options.timeout, options.png,
                        traps=not options.no_traps)
    except (EmulatorError, OSError, subprocess.TimeoutExpired) as e:
        print("zx_screen: %s" % e, file=sys.stderr)
        return 1
    for line in lines:
        print(line.rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
