// What the web tests share: the native executables to compare with, the
// listings of the table, and a run of a native command in a folder of its own.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
export const buildWeb = process.env.TAMBRIX_BUILD_WEB ?? join(root, 'build-web');
export const tambrix = process.env.TAMBRIX_BINARY ?? join(root, 'build/tambrix');
export const tambrixList = process.env.TAMBRIX_LIST_BINARY ?? join(root, 'build/tambrix-list');
export const examplesDir = process.env.TAMBRIX_EXAMPLES ?? resolve(root, '../shared/examples');

// Listings of the project's own, each a case of the table.
export const OWN_LISTINGS = {
  'hello': '10 PRINT "Hello"\n20 GO TO 10\n',
  'colours and graphics': '10 PRINT "{INK 2}red{INK 0} {-1}{-2}{+3}{A}"\n20 REM {PAPER 6}yellow` (C)\n',
  'numbers': '10 LET a=1.5e3: LET b=BIN 1011: PRINT a*b, PI\n',
  'missing quote': '10 PRINT "hi\n20 GO TO 10\n',
  'bad keyword': '10 PRINT 1\n20 PRONT 2\n',
  'warning and note': '10 PRINT 1\n10 PRINT 2\n20 PLAY "a"\n',
  'labels': { text: '@start:\n  PRINT "x"\n  GO TO @start\n', options: { labels: true } },
  'autostart and name': { text: '10 PRINT 1\n', options: { a: 10, s: 'DEMO' } },
  'utf-8 characters': '10 PRINT "£ © ▘▝█"\n',
  'crlf line ends': '10 PRINT 1\r\n20 STOP\r\n',
};

// The shared reference cases that are one listing and switches: those
// that name no other file and read no standard input.
export function exampleCases() {
  if (!existsSync(examplesDir)) return [];
  const cases = [];
  for (const folder of readdirSync(examplesDir).sort()) {
    const path = join(examplesDir, folder);
    let names;
    try {
      names = readdirSync(path);
    } catch {
      continue;
    }
    for (const name of names.filter((n) => n.endsWith('.json') && !n.endsWith('.expect.json')).sort()) {
      const example = JSON.parse(readFileSync(join(path, name), 'utf8'));
      if (example.stdin || !example.src || !Array.isArray(example.args)) continue;
      const positional = example.args.filter((a) => !a.startsWith('-') || a === '-');
      if (positional.length !== 1 || positional[0] !== example.src) continue;
      const switches = example.args.filter((a) => a.startsWith('-') && a !== '-');
      if (switches.includes('--') || switches.some((a) => /^--(code|screen|headerless|block|append|help|version)\b/.test(a))) continue;
      const source = join(path, name.replace(/\.json$/, '.bas'));
      if (!existsSync(source)) continue;
      cases.push({ name: `${folder}/${name.replace(/\.json$/, '')}`, bytes: readFileSync(source), switches });
    }
  }
  return cases;
}

// The module's options for command-line switches: -X... is key X, --name=v
// key name.
export function optionsOf(switches) {
  const options = {};
  const add = (key, value) => {
    if (key in options) options[key] = [].concat(options[key], value);
    else options[key] = value;
  };
  for (const arg of switches) {
    if (arg.startsWith('--')) {
      const equals = arg.indexOf('=');
      if (equals < 0) add(arg.slice(2), true);
      else add(arg.slice(2, equals), arg.slice(equals + 1));
    } else {
      add(arg[1], arg.length > 2 ? arg.slice(2) : true);
    }
  }
  return options;
}

// The command-line arguments the module gives its options (the order the
// module writes them in).
export function argumentsOf(options) {
  const args = [];
  for (const [key, raw] of Object.entries(options)) {
    for (const value of [].concat(raw)) {
      if (value === false || value === null || value === undefined) continue;
      if (key.length === 1) args.push('-' + key + (value === true ? '' : String(value)));
      else args.push('--' + key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase()) + (value === true ? '' : '=' + value));
    }
  }
  return args;
}

// A native run in a fresh folder holding the input under its name: exit
// status, standard output and error, and every file the run made.
export function runNative(binary, args, inputName, inputBytes) {
  const dir = mkdtempSync(join(tmpdir(), 'tambrix-web-'));
  try {
    writeFileSync(join(dir, inputName), inputBytes);
    const run = spawnSync(binary, args, { cwd: dir, input: '', maxBuffer: 1 << 28 });
    const files = {};
    for (const name of readdirSync(dir, { recursive: true })) {
      if (name === inputName || statSync(join(dir, name)).isDirectory()) continue;
      files[name] = new Uint8Array(readFileSync(join(dir, name)));
    }
    return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString('utf8'), files };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Native conversion as the module runs it.
export function nativeConvert(bytes, options, fileName = 'program.bas') {
  const args = ['--diagnostics=gnu', ...argumentsOf(options), '--', fileName];
  return runNative(tambrix, args, fileName, bytes);
}

export function nativeList(bytes, options, fileName = 'tape.tap') {
  const args = ['--diagnostics=gnu', ...argumentsOf(options), '--', fileName];
  return runNative(tambrixList, args, fileName, bytes);
}

// Native conversion of a listing with block files beside it, under the
// switches given as they stand: exit status, messages and the files made.
export function nativeConvertWithFiles(text, switches, files) {
  const dir = mkdtempSync(join(tmpdir(), 'tambrix-web-'));
  try {
    writeFileSync(join(dir, 'program.bas'), text);
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
    const run = spawnSync(tambrix, ['--diagnostics=gnu', ...switches, '--', 'program.bas'], { cwd: dir });
    const made = {};
    for (const name of readdirSync(dir)) {
      if (name !== 'program.bas' && !(name in files)) made[name] = new Uint8Array(readFileSync(join(dir, name)));
    }
    return { status: run.status, stderr: run.stderr.toString('utf8'), files: made };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
