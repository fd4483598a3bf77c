" ZX Spectrum BASIC listings for tambrix: every *.zxbas file, and the *.bas
" files whose lines read like one (other BASICs share the extension).
"
" A filetype chosen by the user stays: g:filetype_bas, a modeline, or any
" filetype other than the "basic" that Vim falls back on for *.bas.

autocmd BufNewFile,BufRead *.zxbas setfiletype tambrix
autocmd BufNewFile,BufRead *.bas call s:TambrixDetectBas()

" Words that other BASICs lack or spell otherwise, in capitals as tambrix
" reads them, and the brace escapes.
let s:tambrix_words = '\C\<\%(GO \+TO\|GO \+SUB\|PRINT \+AT\|BORDER\|RANDOMIZE\%( \+TIMER\)\@!\|INK\|PAPER\|BRIGHT\|FLASH\|INVERSE\|OVER\)\>\|SCREEN\$'
let s:tambrix_escapes = '\c{\%(\%(INK\|PAPER\|FLASH\|BRIGHT\|INVERSE\|OVER\) *\d*\|\%(AT\|TAB\) *\d*, *\d*\|[-+][1-8]\|[A-U]\|(C)\)}'
" tambrix refuses these spellings, so a file holding them is some other BASIC.
let s:tambrix_foreign = '\c\<\%(GOTO\|GOSUB\)\>'

function! s:TambrixLooksLikeListing() abort
  let marked = 0
  for lnum in range(1, min([line("$"), 100]))
    let line = getline(lnum)
    if line =~ '^\s*$'
      continue
    endif
    " tambrix reads no line without its number.
    if line !~ '^ *\d'
      return 0
    endif
    let code = substitute(substitute(line, '"[^"]*"', '', 'g'), '\C\<REM\>.*', '', '')
    if code =~ s:tambrix_foreign
      return 0
    endif
    if line =~ s:tambrix_words || line =~ s:tambrix_escapes
      let marked = 1
    endif
  endfor
  return marked
endfunction

function! s:TambrixDetectBas() abort
  if exists("g:filetype_bas") || (&filetype != "" && &filetype != "basic")
    return
  endif
  if s:TambrixLooksLikeListing()
    set filetype=tambrix
  endif
endfunction
