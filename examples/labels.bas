# A listing without line numbers: tambrix --labels labels.bas
# Lines are numbered 10, 20, 30 ...; @name: gives a line a name that
# GO TO, GO SUB, RESTORE and the rest can use, before or after it.

@start:
  BORDER 1: PAPER 7: INK 0: CLS
  RESTORE @colours
  FOR i=1 TO 3
    READ c$: GO SUB @show
  NEXT i
  PRINT '"The end of ";"a long line, \
continued on the next text line."
  STOP

@show: PRINT "Colour ";i;": ";c$
  RETURN

# DATA can run over several text lines too.
@colours: DATA "red",\
  "green","blue"
