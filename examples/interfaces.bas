10 REM ===== DRIVE UTILITY =====
20 REM Microdrives, network and RS232 of the Interface 1,
30 REM the RAM disk and PLAY of the 128K machines.
40 FORMAT "n";5: REM our network station
50 FORMAT "b";9600: FORMAT "t";1200
100 REM ----- menu -----
110 BORDER 1: PAPER 1: INK 7: CLS
120 PRINT AT 1,8; BRIGHT 1;"DRIVE UTILITY"''
130 PRINT "1 Catalogue a microdrive"'"2 Catalogue the RAM disk"'"3 Format a cartridge"'"4 Copy a file"'"5 Erase a file"
140 PRINT "6 Send a message"'"7 Receive a message"'"8 Back up to the RAM disk"'"9 Printer and RS232"'"10 Exit to 48 BASIC"
150 INPUT "Choice? ";c
160 IF c<1 OR c>10 THEN GO TO 150
170 GO SUB 100*c+100
180 GO TO 100
200 REM ----- catalogues -----
210 INPUT "Drive (1-8)? ";d
220 CAT d: CAT #3,d
230 PAUSE 0: RETURN
300 CAT !
310 PAUSE 0: RETURN
400 REM ----- format -----
410 INPUT "Drive? ";d;" Name? "; LINE v$
420 IF v$="" THEN RETURN
430 FORMAT "m";d;v$
440 RETURN
500 REM ----- copy -----
510 INPUT "From drive? ";d;" file? "; LINE f$;"To drive? ";e
520 MOVE "m";d;f$ TO "m";e;f$
530 MOVE "m";e;f$ TO "s": MOVE "k" TO "m";e;"keys"
540 MOVE #4 TO #2
550 RETURN
600 REM ----- erase -----
610 INPUT "Drive? ";d;" file? "; LINE f$
620 ERASE "m";d;f$
630 RETURN
700 REM ----- network -----
710 INPUT "Station? ";s;"Message? "; LINE m$
720 OPEN #4;"n";s: PRINT #4;m$: CLOSE #4
730 SAVE *"n";s: RETURN
800 OPEN #4;"n";0: INPUT #4;m$: CLOSE #4
810 CLS #: PRINT "Received: ";m$
820 LOAD *"n";0: RETURN
900 REM ----- RAM disk -----
910 SAVE !"utility" LINE 10: VERIFY !"utility"
920 SAVE *"m";1;"utility" LINE 10: VERIFY *"m";1;"utility"
930 SAVE !"screen" SCREEN$: LOAD !"screen" SCREEN$
940 SAVE *"m";1;"data" DATA a(): LOAD *"m";1;"data" DATA a()
950 MERGE *"m";1;"extra": MERGE !"extra"
960 ERASE !"screen"
970 RETURN
1000 REM ----- printer and RS232 -----
1010 OPEN #3;"b": LIST #3: LLIST: CLOSE #3
1020 OPEN #5;"t": PRINT #5;"Hello": CLOSE #5
1030 SAVE *"b": LOAD *"b" CODE 32768,100
1040 CLEAR #: RETURN
1100 REM ----- back to 48 BASIC -----
1110 PLAY "cdefgab","c2e2g2"
1120 SPECTRUM
