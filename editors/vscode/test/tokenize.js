// Tokenizes a listing with the extension's grammar, as VS Code does, and
// prints one line per token: LINE START END SCOPES (columns 1-based and
// inclusive, counted in UTF-16 units; the same as bytes for ASCII text).
//   node tokenize.js GRAMMAR LISTING
'use strict';
const fs = require('fs');
const path = require('path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

async function main() {
  const [grammarPath, listingPath] = process.argv.slice(2);
  if (!grammarPath || !listingPath) {
    console.error('Usage: node tokenize.js GRAMMAR LISTING');
    process.exit(2);
  }
  const wasm = fs.readFileSync(
      path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () =>
      textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath),
  });
  const grammar = await registry.loadGrammar('source.tambrix');
  if (!grammar) throw new Error('the grammar did not load');
  const lines = fs.readFileSync(listingPath, 'utf8').split(/\r?\n/);
  if (lines[lines.length - 1] === '') lines.pop();
  let stack = textmate.INITIAL;
  const out = [];
  lines.forEach((line, i) => {
    const result = grammar.tokenizeLine(line, stack);
    for (const token of result.tokens) {
      const end = Math.min(token.endIndex, line.length);
      if (end <= token.startIndex) continue;
      out.push(`${i + 1} ${token.startIndex + 1} ${end} ${token.scopes.join(' ')}`);
    }
    stack = result.ruleStack;
  });
  process.stdout.write(out.join('\n') + '\n');
}

main().catch((error) => {
  console.error(String(error && error.stack || error));
  process.exit(1);
});
