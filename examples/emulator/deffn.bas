10 DEF FN f(a,b)=a*b+1
20 DEF FN s$(x$,n)=x$(1 TO n)+"!"
30 DEF FN z()=99
40 PRINT FN f(6,7);" ";FN f(2,FN f(1,1))
50 PRINT FN s$("EMULATED",4)
60 PRINT FN z()
