" Vim syntax file
" Language:    ZX Spectrum BASIC listings for tambrix
" Maintainer:  TAMBRIX developers <tambrix@example.org>
"
" Keywords are matched as tambrix reads them: in capitals, longest first,
" never inside a name (xTO1 is one name) and never followed by a letter
" when they end in one. The keyword lines come from the token table
" (tambrix-editor-keywords vim); a test fails when they differ.

if exists("b:current_syntax")
  finish
endif

syn case match

" Names first: an item defined later wins where both start, so a keyword
" beats a name at the same place, and a name swallows what follows it.
syn match tambrixName /\a[A-Za-z0-9]*/
syn match tambrixNumber /\%(\d\+\.\=\d*\|\.\d*\)\%([eE][-+]\=\d*\)\=/
syn match tambrixLineNumber /^ *\d\+/

syn match tambrixStatement /\%(RANDOMIZE\a\@!\|CONTINUE\a\@!\|SPECTRUM\a\@!\|CLOSE \+#\|INVERSE\a\@!\|RESTORE\a\@!\|BORDER\a\@!\|BRIGHT\a\@!\|CIRCLE\a\@!\|DEF \+FN\a\@!\|FORMAT\a\@!\|GO \+SUB\a\@!\|LPRINT\a\@!\|OPEN \+#\|RETURN\a\@!\|VERIFY\a\@!\|CLEAR\a\@!\|ERASE\a\@!\|FLASH\a\@!\|GO \+TO\a\@!\|INPUT\a\@!\|LLIST\a\@!\|MERGE\a\@!\|PAPER\a\@!\|PAUSE\a\@!\|PRINT\a\@!\|BEEP\a\@!\|COPY\a\@!\|DATA\a\@!\|DRAW\a\@!\|LIST\a\@!\|LOAD\a\@!\|MOVE\a\@!\|NEXT\a\@!\|OVER\a\@!\|PLAY\a\@!\|PLOT\a\@!\|POKE\a\@!\|READ\a\@!\|SAVE\a\@!\|STOP\a\@!\|CAT\a\@!\|CLS\a\@!\|DIM\a\@!\|FOR\a\@!\|INK\a\@!\|LET\a\@!\|NEW\a\@!\|OUT\a\@!\|RUN\a\@!\|IF\a\@!\)/
syn match tambrixFunction /\%(SCREEN\$\|INKEY\$\|POINT\a\@!\|ATTR\a\@!\|CHR\$\|CODE\a\@!\|PEEK\a\@!\|STR\$\|VAL\$\|ABS\a\@!\|ACS\a\@!\|ASN\a\@!\|ATN\a\@!\|BIN\a\@!\|COS\a\@!\|EXP\a\@!\|INT\a\@!\|LEN\a\@!\|NOT\a\@!\|RND\a\@!\|SGN\a\@!\|SIN\a\@!\|SQR\a\@!\|TAN\a\@!\|USR\a\@!\|VAL\a\@!\|FN\a\@!\|IN\a\@!\|LN\a\@!\|PI\a\@!\)/
syn match tambrixKeyword /\%(LINE\a\@!\|STEP\a\@!\|THEN\a\@!\|TAB\a\@!\|AT\a\@!\|TO\a\@!\)/
syn match tambrixOperator /\%(AND\a\@!\|<=\|<>\|>=\|OR\a\@!\)/
syn region tambrixRemText matchgroup=tambrixRem start=/REM\a\@!/ end=/$/ oneline keepend contains=tambrixEscape

" Escapes stand for the bytes an editor cannot type; their words are read
" in any case.
syn match tambrixEscape /\c{\%(\%(INK\|PAPER\|FLASH\|BRIGHT\|INVERSE\|OVER\) *\d*\|\%(AT\|TAB\) *\d*, *\d*\|[-+][1-8]\|[A-U]\|(C)\|CODE\|CAT\|\x\x\)}/
syn region tambrixString start=/"/ end=/"/ oneline contains=tambrixEscape

" Listings for tambrix --labels: '#' comments, @labels, a final backslash
" that continues the line; and the first line "#!tambrix SWITCHES".
syn match tambrixComment /^\s*#.*$/
syn match tambrixSwitchLine /\%1l^\%(\%xef\%xbb\%xbf\)\=#!tambrix\>.*$/
syn match tambrixLabel /@[A-Za-z_][A-Za-z0-9_]*:\=/
syn match tambrixContinuation /\\$/

hi def link tambrixLineNumber Label
hi def link tambrixComment    Comment
hi def link tambrixSwitchLine PreProc
hi def link tambrixLabel      Label
hi def link tambrixContinuation Special
hi def link tambrixStatement  Statement
hi def link tambrixRem        Statement
hi def link tambrixFunction   Function
hi def link tambrixKeyword    Keyword
hi def link tambrixOperator   Operator
hi def link tambrixNumber     Number
hi def link tambrixString     String
hi def link tambrixEscape     SpecialChar
hi def link tambrixRemText    Comment

let b:current_syntax = "tambrix"
