10 REM renumbered on its way: tambrix-list --labels --renumber
20 RESTORE 200
30 FOR i=1 TO 3
40 READ a$: GO SUB 100
50 NEXT i
60 RESTORE 210: READ n: PRINT "n=";n
70 GO TO 250
100 PRINT i;" ";a$
110 RETURN
200 DATA "one","two"
205 DATA "three"
210 DATA 42
220 DATA "never read"
300 PRINT "END"
