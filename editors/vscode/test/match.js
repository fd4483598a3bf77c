// Applies the extension's problem matchers to lines of tambrix output the
// way VS Code reads a task's output: each line against each matcher's
// regular expression. Prints one line per input line: the matches joined
// by " + ", each as NAME|FILE|LINE|COLUMN|SEVERITY|MESSAGE, or "none".
//   node match.js PACKAGE_JSON LINES_FILE
'use strict';
const fs = require('fs');

const [packagePath, linesPath] = process.argv.slice(2);
if (!packagePath || !linesPath) {
  console.error('Usage: node match.js PACKAGE_JSON LINES_FILE');
  process.exit(2);
}
const matchers = JSON.parse(fs.readFileSync(packagePath, 'utf8')).contributes.problemMatchers;
const lines = fs.readFileSync(linesPath, 'utf8').split('\n');
if (lines[lines.length - 1] === '') lines.pop();
const field = (groups, index) => (index === undefined ? '' : groups[index] || '');
const out = lines.map((line) => {
  const found = [];
  for (const matcher of matchers) {
    const p = matcher.pattern;
    const groups = new RegExp(p.regexp).exec(line);
    if (!groups) continue;
    found.push([matcher.name, field(groups, p.file), field(groups, p.line),
                field(groups, p.column), field(groups, p.severity),
                field(groups, p.message)].join('|'));
  }
  return found.length ? found.join(' + ') : 'none';
});
process.stdout.write(out.join('\n') + '\n');
