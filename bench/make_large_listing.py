#!/usr/bin/env python3
"""Writes bench/large.bas: about 1,400 lines that use every statement kind,
with a program close to the 41500-byte limit. The optional second argument
caps the number of lines. Run it again only to change the listing; the
result is checked in."""
import sys

BLOCK = [
    'REM block {k}: the {k}th pass',
    'LET a{k}=INT (RND*100)+1: LET b$="text"+STR$ a{k}',
    'DIM c(10): DIM d$(5,8): DIM e{k}(3,3)',
    'FOR i=1 TO 10 STEP 2: LET c(i)=i*i+{k}: NEXT i',
    'IF a{k}>50 THEN PRINT AT 1,2;"big";TAB 10;a{k}: GO TO {next}',
    'PRINT INK 2;PAPER 7;"small ";b$( TO 3);" ";d$(2,1 TO 4)',
    'INPUT "name? ";n$: INPUT LINE m$',
    'READ x,y$: DATA 1,"two",3.5E2',
    'RESTORE {here}: DEF FN f(x,y)=x*y+{k}',
    'LET r=FN f(a{k},2)/(1+ABS SIN PI)',
    'PLOT 10,20: DRAW 30,-40: DRAW 5,5,PI/2: CIRCLE 128,88,{k}',
    'BORDER 1: PAPER 7: INK 0: BRIGHT 0: FLASH 0: INVERSE 0: OVER 0',
    'BEEP 0.1,a{k}/10: POKE 23692,255: PRINT PEEK 23692',
    'OUT 254,7: PAUSE 1: RANDOMIZE {k}',
    'IF INKEY$="q" OR CODE m$=32 THEN GO SUB {sub}',
    'LET s$=CHR$ (65+{k}-INT ({k}/26)*26)+VAL$ """z"""',
    'PRINT "{{A}}{{+8}}{{-3}} ";SCREEN$ (1,1);ATTR (2,2);POINT (3,3)',
    'LET t=VAL "1"+LEN s$+SQR 16+EXP 0+LN 1+COS 0+TAN 0+ATN 1',
    'LET u=ASN 0+ACS 1+SGN -{k}+USR 0*0+IN 254*0+BIN 1011',
    'SAVE "prog" LINE 10: SAVE "scr" SCREEN$',
    'LOAD "" CODE 16384,6912: VERIFY "x": MERGE "y"',
    'LPRINT "x";a{k}: LLIST {here}: COPY: CLS',
    'CLEAR 30000: LIST {here}',
    'IF NOT a{k} THEN STOP',
    'RUN {here}',
    'RETURN',
    'CLS', 'PRINT', 'CONTINUE', 'STOP', 'RETURN', 'RANDOMIZE', 'RESTORE',
    'PRINT a$', 'LET a$=""', 'LET p=p+1', 'PRINT p;', 'INK 7', 'PAPER 0',
    'NEXT i', 'BORDER 0', 'PAUSE 0', 'READ z', 'DATA 0', 'PLOT 0,0',
    'COPY', 'LLIST', 'LIST', 'CLEAR', 'NEW', 'GO SUB {sub}', 'GO TO {here}',
]

def main(path, limit):
    lines = []
    number, k = 10, 0
    size = 0
    while True:
        block = []
        start = number
        for j, text in enumerate(BLOCK):
            block.append((number + j * 2, text))
        nxt = start + len(BLOCK) * 2
        rendered = [f"{n} " + t.format(k=k, next=nxt, here=start, sub=start + (len(BLOCK) - 1) * 2)
                    for n, t in block]
        if number + len(BLOCK) * 2 > 9999:
            break
        lines.extend(rendered)
        number = nxt
        k += 1
        if len(lines) >= limit:
            break
    del lines[limit:]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")

main(sys.argv[1] if len(sys.argv) > 1 else "bench/large.bas",
     int(sys.argv[2]) if len(sys.argv) > 2 else 1430)
