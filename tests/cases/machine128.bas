10 PLAY "cde","efg","O5abc": SPECTRUM
20 LOAD !"x": CAT !: SAVE !"x": ERASE !"x": SAVE !"c" CODE 16384,6912: LOAD !"s" SCREEN$
30 MERGE !"m": VERIFY !"v": SAVE !"d" DATA a$(): PLAY a$,b$
