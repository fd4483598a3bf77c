" ZX Spectrum BASIC listings for tambrix: every *.zxbas file, and the *.bas
" files whose lines read like one (other BASICs share the extension).
"
" A filetype chosen by the user stays: g:filetype_bas, a modeline, or any
" filetype other than the ones Vim guesses for *.bas (basic, freebasic,
" qb64).

autocmd BufNewFile,BufRead *.zxbas setfiletype tambrix
autocmd BufNewFile,BufRead *.bas call s:TambrixDetectBas()

" Words that other BASICs lack or spell otherwise, in capitals as tambrix
" reads them, and the brace escapes.
let s:tambrix_words = '\C\<\%(GO \+TO\|GO \+SUB\|PRINT \+AT\|BORDER\|RANDOMIZE\%( \+TIMER\)\@!\|INK\|PAPER\|BRIGHT\|FLASH\|INVERSE\|OVER\)\>\|SCREEN\$'
let s:tambrix_escapes = '\c{\%(\%(INK\|PAPER\|FLASH\|BRIGHT\|INVERSE\|OVER\) *\d*\|\%(AT\|TAB\) *\d*, *\d*\|[-+][1-8]\|[A-U]\|(C)\)}'
" tambrix refuses these spellings, so a file holding them is some other BASIC.
let s:tambrix_foreign = '\c\<\%(GOTO\|GOSUB\)\>'

" A listing either numbers every line, or is one for tambrix --labels: its
" lines are '#' comments, "@name:" labels and lines that begin with a
" keyword in capitals, with at least one comment or label among them. A
" first line "#!tambrix" says so by itself.
function! s:TambrixLooksLikeListing() abort
  if getline(1) =~# '^\%(\%xef\%xbb\%xbf\)\=#!tambrix\>'
    return 1
  endif
  let marked = 0
  let numbered = 1
  let labelled = 1
  let labelMarks = 0
  let continued = 0
  for lnum in range(1, min([line("$"), 100]))
    let line = getline(lnum)
    let wasContinued = continued
    let continued = line =~ '\\$'
    if line =~ '^\s*$'
      continue
    endif
    " tambrix reads no line without its number, but in label mode.
    if line !~ '^ *\d'
      let numbered = 0
    endif
    if line =~ '^\s*#'
      let labelMarks += 1
      continue
    endif
    let body = line
    if body =~ '^\s*@[A-Za-z_][A-Za-z0-9_]*:'
      let labelMarks += 1
      let body = substitute(body, '^\s*@[A-Za-z_][A-Za-z0-9_]*:\s*', '', '')
    endif
    if !wasContinued && body !~ '^\s*$' && body !~# '^\s*\%(\d\+ *\)\=\u'
      let labelled = 0
    endif
    let code = substitute(substitute(line, '"[^"]*"', '', 'g'), '\C\<REM\>.*', '', '')
    if code =~ s:tambrix_foreign
      return 0
    endif
    if line =~ s:tambrix_words || line =~ s:tambrix_escapes
      let marked = 1
    endif
  endfor
  return marked && (numbered || (labelled && labelMarks > 0))
endfunction

function! s:TambrixDetectBas() abort
  " Vim's own guesses give way: a '#' comment reads to it as FreeBASIC's
  " preprocessor.
  if exists("g:filetype_bas") || (&filetype != "" && index(["basic", "freebasic", "qb64"], &filetype) < 0)
    return
  endif
  if s:TambrixLooksLikeListing()
    set filetype=tambrix
  endif
endfunction
