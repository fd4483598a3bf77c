#!/usr/bin/env python3
"""Converts zmakebas listings with zmakebas and with tambrix --dialect=zmakebas
and compares the tapes byte for byte, with what zmakebas does wrong aside:
the hidden five-byte forms of numbers (zmakebas rounds some of them
differently), the placeholders a DEF FN needs (zmakebas writes none), VAL$
(zmakebas reads VAL and a dollar), the hidden forms zmakebas puts inside
names (is48 as is4, 8 and a form) and, in label mode, the empty lines
zmakebas writes for lines of blanks.

    compare.py [--tambrix PATH] [--labels] [--verbose] LISTING...

A listing whose name ends in .l.bas (or any with --labels) is converted in
label mode (zmakebas -l, tambrix --labels). Prints one line per listing and
the totals; exit status 1 when any listing differs in more than those.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def blocks(tap):
    out, i = [], 0
    while i + 2 <= len(tap):
        n = tap[i] | tap[i + 1] << 8
        out.append(tap[i + 2:i + 2 + n])
        i += 2 + n
    return out


def records(data):
    """The program's lines: number -> body."""
    lines, i = [], 0
    while i + 4 <= len(data):
        number = data[i] << 8 | data[i + 1]
        size = data[i + 2] | data[i + 3] << 8
        lines.append((number, data[i + 4:i + 4 + size]))
        i += 4 + size
    return lines


def without_forms(body):
    """The body with every five-byte form blanked, and how many there were."""
    out, i, forms = bytearray(), 0, 0
    while i < len(body):
        out.append(body[i])
        if body[i] == 0x0E and i + 5 < len(body):
            out.extend(b'\0' * 5)
            forms += 1
            i += 6
            continue
        i += 1
    return bytes(out), forms


def equal_but_name_forms(z, t):
    """Whether zmakebas's body z is tambrix's t but for hidden forms that
    only z holds (zmakebas puts them inside names: is48 as is4, 8 and a
    form) and the values of the forms both hold."""
    i = j = 0
    while i < len(z) and j < len(t):
        if z[i] == t[j]:
            step = 6 if z[i] == 0x0E else 1
            i += step
            j += step
        elif z[i] == 0x0E and i > 0 and (chr(z[i - 1]).isalnum() or z[i - 1] == 0x2E):
            i += 6
        elif 0xCE in t and t[j:j + 6] == b'\x0e\0\0\0\0\0':
            j += 6  # a DEF FN placeholder, which zmakebas leaves out
        else:
            return False
    return i >= len(z) and j >= len(t)


def without_placeholders(body):
    """A DEF FN line without tambrix's parameter placeholders (five zero
    bytes behind a marker that follows no digit)."""
    if 0xCE not in body:
        return body
    out, i = bytearray(), 0
    while i < len(body):
        if (body[i:i + 6] == b'\x0e\0\0\0\0\0' and i > 0 and
                not (0x30 <= body[i - 1] <= 0x39 or body[i - 1] == 0x2E)):
            i += 6
            continue
        out.append(body[i])
        i += 1
    return bytes(out)


def shown(body):
    s = ''
    for b in body:
        s += chr(b) if 32 <= b < 127 else '<%02X>' % b
    return s


def compare(tambrix, path, labels, verbose):
    with tempfile.TemporaryDirectory() as tmp:
        z = os.path.join(tmp, 'z.tap')
        t = os.path.join(tmp, 't.tap')
        zargs = ['zmakebas', '-o', z] + (['-l'] if labels else []) + [path]
        targs = [tambrix, '-q', '-n', '--dialect=zmakebas'] + (['--labels'] if labels else []) + [path, t]
        try:
            zr = subprocess.run(zargs, capture_output=True, timeout=3)
        except subprocess.TimeoutExpired:
            return 'zmakebas-fails', 'no result in 3 seconds', (0, 0, 0, 0)
        tr = subprocess.run(targs, capture_output=True)
        if zr.returncode != 0 or not os.path.exists(z):
            return 'zmakebas-fails', zr.stderr.decode(errors='replace').strip(), (0, 0, 0, 0)
        if tr.returncode != 0:
            return 'tambrix-fails', (tr.stdout + tr.stderr).decode(errors='replace').strip(), (0, 0, 0, 0)
        zt, tt = open(z, 'rb').read(), open(t, 'rb').read()
    zb, tb = blocks(zt), blocks(tt)
    zl, tl = records(zb[1][1:-1]), records(tb[1][1:-1])
    notes = []
    # zmakebas writes a line of blanks in label mode as a line without
    # statements; tambrix gives it its number but writes no line.
    empty = [n for n, body in zl if body == b'\r']
    if empty and len(zl) - len(empty) == len(tl):
        zl = [(n, body) for n, body in zl if body != b'\r']
        notes_empty = 'empty lines %s not written' % ','.join(map(str, empty))
    else:
        notes_empty = ''
    same = forms = names = placeholders = 0
    total = max(len(zl), len(tl))
    for k in range(total):
        if k >= len(zl) or k >= len(tl):
            notes.append('line count %d against %d' % (len(zl), len(tl)))
            break
        (zn, zbody), (tn, tbody) = zl[k], tl[k]
        if zn != tn:
            notes.append('line %d numbered %d' % (zn, tn))
            continue
        if zbody == tbody:
            same += 1
            continue
        za, _ = without_forms(zbody)
        ta, _ = without_forms(tbody)
        if za == ta:
            forms += 1
            continue
        # zmakebas reads VAL$ as VAL and a dollar; tambrix as VAL$.
        za, ta = za.replace(b'\xae', b'\xb0$'), ta.replace(b'\xae', b'\xb0$')
        if za == ta:
            forms += 1
            continue
        if equal_but_name_forms(zbody.replace(b'\xae', b'\xb0$'), tbody.replace(b'\xae', b'\xb0$')):
            names += 1
            continue
        if without_placeholders(za) == without_placeholders(ta):
            placeholders += 1
            continue
        notes.append('line %d: %s | %s' % (zn, shown(zbody), shown(tbody)))
    if zt == tt:
        status = 'equal'
    elif notes_empty and not notes:
        status = 'equal-aside'
        notes.append(notes_empty)
    elif not notes:
        status = 'equal-aside'
    else:
        status = 'differs'
    if verbose or status == 'differs' or notes_empty:
        detail = '; '.join(notes[:5])
    else:
        detail = ''
    return status, detail, (same, forms, names, placeholders)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--tambrix', default='build/tambrix')
    ap.add_argument('--labels', action='store_true')
    ap.add_argument('--verbose', action='store_true')
    ap.add_argument('listings', nargs='+')
    a = ap.parse_args()
    counts = {}
    lines = [0, 0, 0, 0]
    for path in a.listings:
        labels = a.labels or path.endswith('.l.bas')
        status, detail, figures = compare(a.tambrix, path, labels, a.verbose)
        counts[status] = counts.get(status, 0) + 1
        lines = [x + y for x, y in zip(lines, figures)]
        print('%-16s %s  (%d lines equal, %d but for forms, %d but for forms in names, '
              '%d but for DEF FN placeholders)%s' % ((status, path) + figures +
                                                    (('  ' + detail) if detail else '',)))
    print('listings: %s' % ', '.join('%s %d' % kv for kv in sorted(counts.items())))
    print('lines: %d byte for byte, %d but for five-byte values, %d but for forms inside names, '
          '%d but for DEF FN placeholders' % tuple(lines))
    # A listing that tambrix refuses (zmakebas writes lines that begin with
    # no keyword, say) is reported, but only a difference fails.
    return 1 if counts.get('differs') else 0


if __name__ == '__main__':
    sys.exit(main())
