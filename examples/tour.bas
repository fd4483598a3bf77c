1 REM ===== TREASURE CAVES =====
2 REM A small game and a tour of the 48K Spectrum BASIC.
3 REM Keys: O left, P right, Q up, A down, H pause.
10 CLEAR 65367
20 RANDOMIZE
30 BORDER 0: PAPER 0: INK 7: BRIGHT 0: FLASH 0: INVERSE 0: OVER 0: CLS
40 POKE 23609,40: POKE 23658,8
50 REM ----- functions -----
60 DEF FN r(n)=INT (RND*n)+1
70 DEF FN c(x,y)=ATTR (y,x)
80 DEF FN d(a,b,e,f)=SQR ((a-e)*(a-e)+(b-f)*(b-f))
90 DEF FN p$(a$,n)=(a$+"          ")( TO n)
100 DEF FN t()=INT ((65536*PEEK 23674+256*PEEK 23673+PEEK 23672)/50)
110 DEF FN u$(a$)=CHR$ (CODE a$-32*(a$>="a" AND a$<="z"))
120 REM ----- arrays -----
130 DIM h$(5,10): DIM h(5)
140 DIM m(8,12)
150 GO SUB 8000: REM default high scores
160 GO SUB 8500: REM user-defined graphics
200 REM ----- main menu -----
210 PAPER 0: INK 6: CLS
220 PRINT AT 1,2; INK 5; BRIGHT 1;"T R E A S U R E   C A V E S"
230 PRINT AT 3,0; INK 4;"{A}{B}"; INK 6;" collect the gems, dodge the bats"
240 PRINT AT 5,8;"1  Play the game"
250 PRINT AT 6,8;"2  Instructions"
260 PRINT AT 7,8;"3  High scores"
270 PRINT AT 8,8;"4  Drawing demo"
280 PRINT AT 9,8;"5  Music"
290 PRINT AT 10,8;"6  Tape options"
300 PRINT AT 11,8;"7  Printer"
310 PRINT AT 12,8;"8  Reset high scores"
320 PRINT AT 13,8;"9  Quit"
330 PRINT AT 16,8; FLASH 1;"Press 1 to 9"; FLASH 0
340 LET k$=INKEY$
350 IF k$<"1" OR k$>"9" THEN GO TO 340
360 BEEP .05,20
370 GO SUB 1000*VAL k$
380 GO TO 200
1000 REM ----- the game -----
1010 LET sc=0: LET li=3: LET lv=1
1020 LET t0=FN t()
1030 GO SUB 1500: REM build a cave
1040 LET x=1: LET y=1
1050 PRINT AT y+1,x*2; INK 6;"{A}{B}"
1060 LET k$=INKEY$: LET j=IN 31
1070 IF j=1 THEN LET k$="p"
1080 IF j=2 THEN LET k$="o"
1090 IF j=4 THEN LET k$="a"
1100 IF j=8 THEN LET k$="q"
1110 IF k$="" THEN GO TO 1060
1120 IF k$="h" THEN GO TO 1400
1130 LET ox=x: LET oy=y
1140 LET x=x+(k$="p")-(k$="o"): LET y=y+(k$="a")-(k$="q")
1150 IF x<1 OR x>12 OR y<1 OR y>8 THEN LET x=ox: LET y=oy: GO TO 1060
1160 IF FN c(x*2,y+1)=9 THEN LET x=ox: LET y=oy: BEEP .02,-20: GO TO 1060
1170 LET c=m(y,x)
1180 PRINT AT oy+1,ox*2;"  "
1190 PRINT AT y+1,x*2; INK 6;"{A}{B}"
1200 IF c=2 THEN LET sc=sc+10*lv+INT FN d(x,y,1,1): LET m(y,x)=0: LET g=g-1: BEEP .05,24: PRINT AT 0,6;sc
1210 IF c=3 THEN GO SUB 1300
1220 IF li=0 THEN GO TO 1450
1230 IF g=0 THEN GO SUB 1350
1240 GO TO 1060
1300 REM ----- hit by a bat -----
1310 LET li=li-1
1320 FOR i=1 TO 5: OUT 254,2: BEEP .03,-3*i: OUT 254,0: NEXT i
1330 LET m(y,x)=0: PRINT AT 0,18;li
1340 RETURN
1350 REM ----- level cleared -----
1360 LET lv=lv+1
1370 PRINT AT 11,8; FLASH 1; INK 4;" LEVEL CLEARED! "
1380 FOR n=0 TO 12 STEP 2: BEEP .05,n: NEXT n
1390 PAUSE 50: GO SUB 1500: LET x=1: LET y=1: PRINT AT 2,2; INK 6;"{A}{B}": RETURN
1400 REM ----- pause -----
1410 PRINT #0;"Paused - press any key"
1420 PAUSE 0: INPUT ""
1430 GO TO 1060
1450 REM ----- game over -----
1460 LET tm=FN t()-t0
1470 CLS: PRINT AT 5,11; INK 2; BRIGHT 1;"GAME OVER"
1480 PRINT AT 8,4;"Score: ";sc;"   Time: ";tm;"s"
1490 PRINT AT 10,4;"Level reached: ";lv
1495 PAUSE 100: GO SUB 3500: RETURN
1500 REM ----- build a cave -----
1510 CLS: LET g=0
1520 FOR r=1 TO 8
1530 FOR q=1 TO 12
1540 LET v=FN r(10)
1550 LET m(r,q)=(v=1)+2*(v=2 OR v=3)+3*(v=4 AND lv>1)
1560 IF r=1 AND q=1 THEN LET m(r,q)=0
1570 LET g=g+(m(r,q)=2)
1580 IF m(r,q)=1 THEN PRINT AT r+1,q*2; INK 1; PAPER 1;"  "
1590 IF m(r,q)=2 THEN PRINT AT r+1,q*2; INK 4;"<>"
1600 IF m(r,q)=3 THEN PRINT AT r+1,q*2; INK 3; FLASH 1;"{C}{C}"
1610 NEXT q
1620 NEXT r
1630 IF g=0 THEN GO TO 1510
1640 PRINT AT 0,0; INK 7;"SCORE ";sc;TAB 12;"LIVES ";li;TAB 22;"LEVEL ";lv
1650 PRINT AT 21,0; INK 5;"Keys: O P Q A   H = pause"
1660 RETURN
2000 REM ----- instructions -----
2010 CLS: INK 7
2020 PRINT AT 0,10; INVERSE 1;" HOW TO PLAY "; INVERSE 0''
2030 RESTORE 2100
2040 READ n
2050 FOR i=1 TO n
2060 READ l$
2070 PRINT TAB 1;l$
2080 NEXT i
2090 PRINT '' INVERSE 1;" Press any key "; INVERSE 0: PAUSE 0: RETURN
2100 DATA 8
2110 DATA "Walk through the caves and","collect every gem <> you see."
2120 DATA "The walls are blue; the bats","flash. A bat costs a life."
2130 DATA "From level 2 on there are bats,","and far-away gems score more."
2140 DATA "A Kempston joystick works too.","Your time is kept in seconds."
3000 REM ----- high score table -----
3010 CLS: PRINT AT 1,10; BRIGHT 1;"HIGH SCORES"
3020 FOR i=1 TO 5
3030 PRINT AT 3+i*2,6;i;". ";FN p$(h$(i),10);TAB 20;h(i)
3040 NEXT i
3050 PRINT AT 20,2;"Best: ";h$(1, TO 3);"... with ";h(1);" points"
3060 PAUSE 0
3070 RETURN
3500 REM ----- a new high score -----
3510 IF sc<=h(5) THEN RETURN
3520 INPUT "A new high score! Your name? "; LINE n$
3530 IF n$="" THEN LET n$="ANON"
3540 IF LEN n$>10 THEN LET n$=n$( TO 10)
3550 LET n$(1)=FN u$(n$(1))
3560 LET p=5
3570 IF p>1 THEN IF sc>h(p-1) THEN LET h(p)=h(p-1): LET h$(p)=h$(p-1): LET p=p-1: GO TO 3570
3580 LET h(p)=sc: LET h$(p)=n$
3590 GO SUB 3000
3600 RETURN
4000 REM ----- drawing demo -----
4010 CLS: OVER 0
4020 FOR r=10 TO 80 STEP 10
4030 CIRCLE INK r/10;128,88,r
4040 NEXT r
4050 PLOT 0,0: DRAW 255,0: DRAW 0,175: DRAW -255,0: DRAW 0,-175
4060 PLOT INK 2;20,20: DRAW INK 2;100,100,PI/2
4070 FOR a=0 TO 2*PI STEP PI/8
4080 PLOT 128,88: DRAW OVER 1;INT (60*COS a),INT (60*SIN a)
4090 NEXT a
4100 LET hits=0
4110 FOR i=0 TO 255 STEP 5: IF POINT (i,88) THEN LET hits=hits+1
4120 NEXT i
4130 PRINT AT 21,0;"Lit: ";hits;" Attr: ";ATTR (0,0);" Char: """;SCREEN$ (0,0);""""
4140 PAUSE 0
4150 CLS: PRINT "A few functions:"'
4160 LET v=.5
4170 PRINT "SIN ";SIN v,"COS ";COS v'"TAN ";TAN v
4180 PRINT "ASN ";ASN v,"ACS ";ACS v'"ATN ";ATN v
4190 PRINT "LN 2 ";LN 2,"EXP 1 ";EXP 1'"SQR 2 ";SQR 2
4200 PRINT "ABS -3 ";ABS -3,"SGN -3 ";SGN -3'"INT -2.5 ";INT -2.5
4210 LET a$="Spectrum"
4220 PRINT '"CODE ";CODE a$,"CHR$ 65 ";CHR$ 65'"LEN ";LEN a$
4230 PRINT a$( TO 4);"/";a$(5 TO );"/";a$(2 TO 3);"/";a$(LEN a$)
4240 PRINT "VAL ";VAL "2*3","VAL$ ";VAL$ """hi"""
4250 PRINT "STR$ PI ";STR$ PI
4260 PRINT "NOT 0 ";NOT 0,"1E3 ";1E3'"BIN 101 ";BIN 101
4270 PRINT "PEEK 23606 ";PEEK 23606,"USR ""a"" ";USR "a"
4280 PRINT '"Colours:"
4290 FOR i=0 TO 7
4300 PRINT PAPER i; INK 9;" ";i;" ";
4310 NEXT i
4320 PRINT ' BRIGHT 1;"bright"; BRIGHT 0;" "; FLASH 1;"flash"; FLASH 0;" "; INVERSE 1;"inverse"; INVERSE 0
4330 PAUSE 0
4340 RETURN
5000 REM ----- a tune from DATA -----
5010 CLS: PRINT AT 10,8;"Playing a tune..."
5020 RESTORE 5100
5030 READ d,p
5040 IF d=0 THEN RETURN
5050 BEEP d,p: GO TO 5030
5100 DATA .25,0,.25,2,.5,4,.25,0,.25,4,.5,7
5110 DATA .5,5,.25,4,.25,2,1,0
5120 DATA 0,0
6000 REM ----- tape options -----
6010 CLS: PRINT "Tape options"''"1 Save the high scores"'"2 Load the high scores"'"3 Verify the high scores"
6020 PRINT "4 Save the screen and graphics"'"5 Load a screen"'"6 Merge extra lines"'"7 Save this program"'"8 Load the graphics"
6030 INPUT "Option (0 to go back)? ";o
6040 IF o<1 OR o>8 THEN RETURN
6050 PRINT #1;"Start the tape, then press a key": PAUSE 0
6060 LET f$="caves"
6070 GO TO 6000+o*100
6100 SAVE f$+"hs" DATA h(): SAVE f$(1 TO 4)+"nm" DATA h$(): RETURN
6200 LOAD f$+"hs" DATA h(): LOAD "" DATA h$(): RETURN
6300 VERIFY f$+"hs" DATA h(): VERIFY "" DATA h$(): RETURN
6400 SAVE "screen" SCREEN$: SAVE "udg" CODE USR "a",24: RETURN
6500 LOAD "" SCREEN$: RETURN
6600 MERGE "": RETURN
6700 SAVE "caves" LINE 10: VERIFY "caves": RETURN
6800 LOAD "udg" CODE: LOAD "" CODE USR "a",24: RETURN
7000 REM ----- printer -----
7010 CLS: PRINT "Printing the high scores..."
7020 LPRINT "TREASURE CAVES - HIGH SCORES": LPRINT
7030 FOR i=1 TO 5: LPRINT i;TAB 4;h$(i),h(i): NEXT i
7040 OPEN #3,"p": PRINT #3;"(printed on stream 3)": CLOSE #3
7050 COPY
7060 LLIST 8000
7070 RETURN
8000 REM ----- default high scores -----
8010 RESTORE 8100
8020 FOR i=1 TO 5: READ h$(i),h(i): NEXT i
8030 RETURN
8100 DATA "SPECCY",500,"CLIVE",400,"MATTHEW",300,"JETPAC",200,"HORACE",100
8500 REM ----- user-defined graphics A, B and C -----
8510 RESTORE 8600
8520 FOR i=0 TO 23
8530 READ b: POKE USR "a"+i,b
8540 NEXT i
8550 RETURN
8600 DATA BIN 00000111,BIN 00001111,BIN 00011011,BIN 00011111
8610 DATA BIN 00001110,BIN 00000100,BIN 00001010,BIN 00010001
8620 DATA BIN 11100000,BIN 11110000,BIN 11011000,BIN 11111000
8630 DATA BIN 01110000,BIN 00100000,BIN 01010000,BIN 10001000
8640 DATA 129,195,231,255,219,126,36,66
9000 REM ----- quit -----
9010 CLS: PRINT "R  run again"'"L  list the program"'"N  new"'"S  stop"'"any other key: back to the menu"
9020 LET k$=INKEY$: IF k$="" THEN GO TO 9020
9030 IF k$="r" THEN RUN
9040 IF k$="l" THEN CLS: LIST 200: STOP
9050 IF k$="n" THEN NEW
9060 IF k$="s" THEN STOP
9070 RETURN
9900 REM ----- debugging aids: GO TO 9910 -----
9910 PRINT "x=";x;" y=";y;" g=";g: STOP
9920 CONTINUE
