10 REM Built by make with tambrix
20 BORDER 0: PAPER 0: INK 7: CLS
30 FOR i=1 TO 10
40 PRINT AT i,i;"{INK 6}Tape ";i;" of 10"
50 NEXT i
60 PRINT '"Press a key": PAUSE 0
70 STOP
