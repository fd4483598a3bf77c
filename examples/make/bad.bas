10 REM A listing with an error in line 30
20 PRINT "This line converts"
30 PRINT "The bracket is never closed";(1+2
40 PRINT "Never reached"
