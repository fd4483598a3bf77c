10 CAT 1: LOAD *"m";1;"x": OPEN #4;"m";1;"data": PRINT #4;a$: CLOSE #4
20 MOVE "m";1;"a" TO "m";1;"b": FORMAT "m";1;"disk": ERASE "m";1;"x"
30 OPEN #5;"t": OPEN #3;"b": LOAD *"n";2: SAVE *"b": FORMAT "t";9600: FORMAT "b";1200
40 SAVE *"m";1;"prog" LINE 10: LOAD *"m";1;"scr" SCREEN$: LOAD *"m";1;"c" CODE 32768
50 INPUT #4;a$: MOVE "m";1;"x" TO #2: CAT #2,1: SAVE *"m";1;"d" DATA a()
60 OPEN #4;"n";5: FORMAT "n";3: MOVE #4 TO "t": CLS #: CLEAR #
70 VERIFY *"m";1;"x": MERGE *"m";1;"x": LET a$=INKEY$#4
80 LOAD *"m";d;n$: SAVE *"m";1;"p"+STR$ i
