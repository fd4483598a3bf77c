#!/usr/bin/env python3
"""Writes random listings in zmakebas's syntax, for compare.py: every
statement begins with a statement keyword, the rest is a random mix of the
things whose reading differs between the two converters (keywords in any
case and glued to names and numbers, numbers of every form, escapes,
blanks and tabs, strings, REM text, continued lines).

    generate.py SEED COUNT FOLDER [--labels]
"""
import os
import re
import random
import sys

STATEMENTS = ['print', 'let a=', 'poke', 'border', 'if', 'for i=', 'data', 'rem', 'go to',
              'goto', 'gosub', 'randomize', 'randomise', 'plot', 'draw', 'input', 'beep',
              'pause', 'read', 'dim a', 'restore', 'lprint', 'circle', 'next i', 'return',
              'def fn', 'deffn', 'open #', 'close#', 'cls', 'stop', 'ink', 'paper']
OTHERS = ['to', 'step', 'then', 'and', 'or', 'not', 'at', 'tab', 'line', 'chr$', 'code',
          'val', 'val$', 'str$', 'sin', 'cos', 'usr', 'bin', 'pi', 'rnd', 'inkey$', 'len',
          'int', 'abs', 'sgn', 'peek', 'in', 'attr', 'screen$', 'fn', '<>', '<=', '>=', 'atn']
NAMES = ['a', 'b', 'x1', 'ab12c3', 'a$', 'k', 'to1', 'xto', 'e', 'n2e5', 'Abc', 'Q', 'a(1)',
         'CHR$a', 'GO  TO', 'INKEY$b']
SYMBOLS = ['+', '-', '*', '/', '^', '=', '<', '>', '()', ',', ';', "'", '#', '$', '_',
           '.', '`', '<', '>', '&', '?', '!', '%', '~', '|', '[', ']', '}', '{']
ESCAPES = ['\\a', '\\U', '\\*', '\\@', '\\\\', "\\':", '\\:.', "\\.'", '\\::', '\\ .',
           '\\{16}', '\\{0x41}', '\\{7}', '\\{255}', '\\{010}', '\\t', '\\q']


def case(word, rng):
    return ''.join(c.upper() if rng.random() < 0.3 else c for c in word)


def number(rng):
    forms = [str(rng.randint(0, 70000)), '%d.%d' % (rng.randint(0, 99), rng.randint(0, 999)),
             '.%d' % rng.randint(0, 99), '0x1f.8', '0x.8', '0x1e+3', '%de%d' % (rng.randint(1, 9), rng.randint(-20, 20)),
             '%dE+%d' % (rng.randint(1, 9), rng.randint(0, 9)), '0x%x' % rng.randint(0, 65535),
             '1e', '2e+', '1.', '0', '00', '1..2', '1.2.3']
    return rng.choice(forms)


def blank(rng):
    return rng.choice(['', '', ' ', ' ', '  ', '\t', ' \t '])


def string(rng):
    parts = []
    for _ in range(rng.randint(0, 5)):
        r = rng.random()
        if r < 0.3:
            parts.append(rng.choice(ESCAPES))
        elif r < 0.4:
            parts.append('""')
        else:
            parts.append(rng.choice(['hello', ' ', 'a:b', 'print', '{ink 2}', '#', '@x', 'TO', '\t']))
    return '"' + ''.join(parts) + '"'


def element(rng):
    r = rng.random()
    if r < 0.2:
        return case(rng.choice(OTHERS), rng)
    if r < 0.4:
        return rng.choice(NAMES)
    if r < 0.55:
        return number(rng)
    if r < 0.65:
        return string(rng)
    if r < 0.75:
        return rng.choice(ESCAPES)
    if r < 0.8:
        return 'bin ' + rng.choice(['101', '0x1f', '1021', '0'])
    return rng.choice(SYMBOLS)


def statement(rng):
    word = case(rng.choice(STATEMENTS), rng)
    if word.lower() == 'rem':
        return word + rng.choice(['', ' ', '  ', '\t']) + rng.choice(
            ['', 'hi there', ' x  y', '\\a\\{16}', 'a:print', '{7F}', '@lbl'])
    parts = [word]
    for _ in range(rng.randint(0, 6)):
        gap = blank(rng)
        # A tab behind BIN makes zmakebas read the digits as decimal, which
        # tambrix does not follow (see README.md).
        if parts[-1].lower().endswith('bin'):
            gap = gap.replace('\t', ' ')
        parts.append(gap)
        parts.append(element(rng))
    # The statement's keyword must stay one for both.
    if len(parts) > 1 and parts[1] == '':
        parts[1] = ' '
    return ''.join(parts)


def line(rng):
    statements = [statement(rng) for _ in range(rng.randint(1, 3))]
    text = ''
    for i, s in enumerate(statements):
        if i:
            text += blank(rng) + ':' + blank(rng)
        text += s
        if s.lower().startswith('rem'):
            break
    # A backslash at the end continues the line (zmakebas's and tambrix's
    # reading of "\\" there, and of a continued empty line, part ways).
    if text.endswith('\\'):
        text += ' '
    return text


def fix_at(text):
    rem = text.lower().find('rem')
    head, tail = (text, '') if rem < 0 else (text[:rem], text[rem:])
    return re.sub(r'@x(?!\+)', r'\\@x', head) + tail


def listing(rng, labels):
    out = []
    number_ = rng.randint(0, 20)
    names = []
    for k in range(rng.randint(3, 25)):
        r = rng.random()
        if r < 0.05:
            out.append('# a comment \\a')
            continue
        if r < 0.08:
            out.append('')
            continue
        text = line(rng)
        if rng.random() < 0.1 and not text.lower().startswith('rem'):
            cut = rng.randint(0, len(text))
            text = text[:cut] + '\\\n' + blank(rng) + text[cut:]
        if labels:
            if rng.random() < 0.3:
                name = rng.choice(['start', 'loop', 'x+y', 'a.b', 'Main', 'l10', '_q'])
                if name not in names:
                    names.append(name)
                    text = blank(rng) + '@' + name + ':' + blank(rng) + text
            elif names and rng.random() < 0.3:
                text += ': goto @' + rng.choice(names)
            out.append(blank(rng) + text)
        else:
            number_ += rng.randint(1, 30)
            out.append(rng.choice(['', ' ', '  ']) + str(number_) + rng.choice([' ', '', '  ']) + text)
    if labels:
        # Outside REM text every '@' is a reference in label mode.
        out = [l if l.lstrip().startswith('#') else fix_at(l) for l in out]
    return '\n'.join(out) + '\n'


def main():
    seed, count, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    labels = '--labels' in sys.argv
    rng = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    for k in range(count):
        name = os.path.join(folder, 'gen%04d%s.bas' % (k, '.l' if labels else ''))
        with open(name, 'w') as f:
            f.write(listing(rng, labels))


if __name__ == '__main__':
    main()
