10 REM Hello from TAMBRIX
20 BORDER 1: PAPER 7: INK 0: CLS
30 PRINT AT 2,4;"{INK 2}Hello, Spectrum!{INK 0}"
40 DEF FN s(a,b)=a*a+b*b
50 FOR i=1 TO 5
60 PRINT TAB 4;i;" squared plus one is ";FN s(i,1)
70 NEXT i
80 PRINT '"BIN 1001 = ";BIN 1001;", 0.1 = ";0.1
90 PRINT "A block graphic: {+8}{-3} and a UDG: {A}"
100 BEEP 0.2,12
110 STOP
