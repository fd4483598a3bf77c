-- Neovim as a real client of tambrix-lsp: opens a listing, waits for the
-- diagnostics, edits a line and sees them change, asks for hover,
-- definition and references, applies a code action, a rename and the
-- formatting, and checks the buffer after each. Every step writes one line
-- to the report ($TAMBRIX_REPORT); a failing step ends Neovim with status 1.
local server = os.getenv('TAMBRIX_LSP')
local listing = os.getenv('TAMBRIX_LISTING')
local report = io.open(os.getenv('TAMBRIX_REPORT'), 'w')

local function say(text)
  report:write(text .. '\n')
  report:flush()
end

local function fail(text)
  say('FAIL ' .. text)
  report:close()
  vim.cmd('cquit 1')
end

local function check(ok, text)
  if not ok then fail(text) end
  say('ok   ' .. text)
end

vim.cmd('edit ' .. vim.fn.fnameescape(listing))
local buf = vim.api.nvim_get_current_buf()
local id = vim.lsp.start_client({
  name = 'tambrix',
  cmd = { server },
  root_dir = vim.fn.fnamemodify(listing, ':h'),
  flags = { debounce_text_changes = 0 },
})
check(id ~= nil, 'the client started tambrix-lsp')
vim.lsp.buf_attach_client(buf, id)
local client = vim.lsp.get_client_by_id(id)
check(vim.wait(10000, function() return client.initialized end, 10), 'initialize answered')
local encoding = client.offset_encoding or 'utf-16'
say('     position encoding: ' .. encoding)

local function diagnostics()
  local list = vim.diagnostic.get(buf)
  table.sort(list, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
  return list
end

local function errors()
  local n = 0
  for _, d in ipairs(diagnostics()) do
    if d.severity == vim.diagnostic.severity.ERROR then n = n + 1 end
  end
  return n
end

local function show()
  for _, d in ipairs(diagnostics()) do
    say(string.format('     %d:%d %s [%s] %s', d.lnum + 1, d.col + 1,
                      vim.diagnostic.severity[d.severity], d.source or '', d.message))
  end
end

local function line(n) return vim.api.nvim_buf_get_lines(buf, n, n + 1, false)[1] end

local function request(method, params)
  local response, err = client.request_sync(method, params, 5000, buf)
  if not response then fail(method .. ': ' .. tostring(err)) end
  if response.err then fail(method .. ': ' .. vim.inspect(response.err)) end
  return response.result
end

local function at(row, col)
  return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = row, character = col } }
end

check(vim.wait(10000, function() return errors() == 1 end, 10), 'the first diagnostics: one error')
show()
local first = diagnostics()[1]
check(first.lnum == 1 and first.col == 3 and
      first.message == 'line 20, statement 1: Expected keyword but got "G"',
      'the error is tambrix --diagnostics=gnu\'s: 2:4, line 20, statement 1')

vim.api.nvim_buf_set_text(buf, 4, 4, 4, 10, { 'RETRN' })
check(vim.wait(10000, function() return errors() == 2 end, 10), 'after an edit of line 5: two errors')
show()
vim.api.nvim_buf_set_text(buf, 4, 4, 4, 9, { 'RETURN' })
check(vim.wait(10000, function() return errors() == 1 end, 10), 'edited back: one error again')

local hover = request('textDocument/hover', at(2, 10))
check(hover and hover.contents.value:find('100 REM sub', 1, true) ~= nil,
      'hover on GO SUB 100 shows line 100')
say('     ' .. hover.contents.value:gsub('\n', ' '))

local definition = request('textDocument/definition', at(2, 10))
if definition and definition[1] then definition = definition[1] end
check(definition and definition.range.start.line == 3, 'definition of 100 is line 4 of the text')

local params = at(3, 1)
params.context = { includeDeclaration = true }
local references = request('textDocument/references', params)
check(references and #references == 2, 'references of line 100: its number and GO SUB 100')

local actions = request('textDocument/codeAction', {
  textDocument = { uri = vim.uri_from_bufnr(buf) },
  range = { start = { line = 1, character = 0 }, ['end'] = { line = 1, character = 0 } },
  context = { diagnostics = {} },
})
local fix
for _, action in ipairs(actions or {}) do
  say('     code action: ' .. action.title)
  if action.title == 'Write GO TO' then fix = action end
end
check(fix ~= nil, 'a quick fix is offered for GOTO')
vim.lsp.util.apply_workspace_edit(fix.edit, encoding)
check(line(1) == '20 GO TO 100', 'the quick fix applied: ' .. line(1))
check(vim.wait(10000, function() return errors() == 0 end, 10), 'no error left')
show()

params = at(3, 1)
params.newName = '200'
local refused = client.request_sync('textDocument/rename', params, 5000, buf)
check(refused and refused.err and refused.err.message ==
      'line 200 would come before line 110: line numbers must rise',
      'renaming line 100 to 200 is refused: ' .. (refused and refused.err and refused.err.message or ''))
params.newName = '105'
local rename = request('textDocument/rename', params)
vim.lsp.util.apply_workspace_edit(rename, encoding)
check(line(3) == '105 REM sub' and line(1) == '20 GO TO 105' and line(2) == '30 GO SUB 105: PRINT  1',
      'line 100 renamed to 105 with its references')

local edits = request('textDocument/formatting', { textDocument = { uri = vim.uri_from_bufnr(buf) },
                                                   options = { tabSize = 8, insertSpaces = true } })
vim.lsp.util.apply_text_edits(edits, buf, encoding)
check(line(2) == '30 GO SUB 105: PRINT 1', 'formatted as tambrix-list writes it: ' .. line(2))

vim.lsp.stop_client(id)
check(vim.wait(5000, function() return vim.lsp.get_client_by_id(id) == nil end, 10), 'the server stopped')
report:close()
vim.cmd('qa!')
