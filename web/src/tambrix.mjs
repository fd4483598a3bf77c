// TAMBRIX as a JavaScript module: the executables' own runs, compiled to
// WebAssembly, over an in-memory file system that each call lays out and
// clears again. No call sees another's files, and nothing outside the
// module is read or written.
import createTambrixCore from './tambrix-core.mjs';

const wasmUrl = new URL('./tambrix-core.wasm', import.meta.url);
const isNode = typeof process === 'object' && process.versions != null &&
               typeof process.versions.node === 'string';

// Node's fetch reads no file: URLs, and browsers compile fastest from the
// response itself.
async function instantiate(imports) {
  if (isNode && wasmUrl.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.instantiate(await readFile(wasmUrl), imports);
  }
  const response = fetch(wasmUrl);
  try {
    return await WebAssembly.instantiateStreaming(response, imports);
  } catch (streamingFailure) {
    // A server that sends the wasm under another media type.
    const bytes = await (await fetch(wasmUrl)).arrayBuffer();
    return WebAssembly.instantiate(bytes, imports);
  }
}

// The bytes a run writes to standard output and error.
const sink = { out: [], err: [] };

const core = await createTambrixCore({
  instantiateWasm(imports, receiveInstance) {
    instantiate(imports).then((result) => receiveInstance(result.instance));
    return {};
  },
  stdin: () => null,
  stdout: (byte) => { sink.out.push(byte); },
  stderr: (byte) => { sink.err.push(byte); },
});
const FS = core.FS;
const RUN_DIR = '/tambrix';
// The folders a run could write into by a path of its own; what they held
// before the first run is all they may hold after any.
const SWEPT = ['/', '/tmp', '/home', '/home/web_user'];
const baseline = new Map(SWEPT.map((dir) => [dir, new Set(entries(dir))]));

function entries(dir) {
  try {
    return FS.readdir(dir).filter((name) => name !== '.' && name !== '..');
  } catch {
    return [];
  }
}

function removePath(path) {
  if (FS.isDir(FS.stat(path).mode)) removeTree(path);
  else FS.unlink(path);
}

function sweep() {
  for (const [dir, kept] of baseline) {
    for (const name of entries(dir)) {
      if (!kept.has(name)) removePath((dir === '/' ? '' : dir) + '/' + name);
    }
  }
}
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');
let broken = null;

function bytesOf(data) {
  if (typeof data === 'string') return encoder.encode(data);
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError('expected a string, an ArrayBuffer or a Uint8Array');
}

function isBytes(value) {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

// A name that stays one file of the run's folder and is never read as a
// switch.
function plainFileName(name, fallback) {
  const text = String(name ?? '').split('/').pop().replace(/[\x00-\x1f:\\]/g, '_');
  if (text === '' || text === '.' || text === '..') return fallback;
  return text.startsWith('-') ? '_' + text.slice(1) : text;
}

function kebab(name) {
  return name.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
}

function removeTree(path) {
  for (const entry of FS.readdir(path)) {
    if (entry === '.' || entry === '..') continue;
    const child = path + '/' + entry;
    if (FS.isDir(FS.stat(child).mode)) removeTree(child);
    else FS.unlink(child);
  }
  FS.rmdir(path);
}

// Every file under path, by its name relative to the run's folder.
function collectFiles(path, prefix, files) {
  for (const entry of FS.readdir(path)) {
    if (entry === '.' || entry === '..') continue;
    const child = path + '/' + entry;
    const name = prefix + entry;
    if (FS.isDir(FS.stat(child).mode)) collectFiles(child, name + '/', files);
    else files.set(name, FS.readFile(child));
  }
  return files;
}

// One run of an entry point over a fresh folder. inputs: name -> bytes,
// written before the run; returns the exit status, what the run printed
// and every file it left that was not an input.
function run(entry, args, inputs) {
  if (broken) throw new Error('TAMBRIX stopped working after an earlier failure: ' + broken);
  sink.out = [];
  sink.err = [];
  FS.mkdir(RUN_DIR);
  FS.chdir(RUN_DIR);
  const allocated = [];
  try {
    for (const [name, data] of inputs) {
      const slash = name.lastIndexOf('/');
      if (slash > 0) FS.mkdirTree(RUN_DIR + '/' + name.slice(0, slash));
      FS.writeFile(RUN_DIR + '/' + name, data);
    }
    const argv = [entry === 'convert' ? 'tambrix' : 'tambrix-list', ...args];
    const vector = core._malloc(4 * argv.length);
    allocated.push(vector);
    argv.forEach((arg, i) => {
      const size = core.lengthBytesUTF8(arg) + 1;
      const text = core._malloc(size);
      allocated.push(text);
      core.stringToUTF8(arg, text, size);
      core.HEAPU32[(vector >> 2) + i] = text;
    });
    let status;
    try {
      status = entry === 'convert' ? core._tambrix_convert(argv.length, vector)
                                   : core._tambrix_list(argv.length, vector);
    } catch (failure) {
      broken = String(failure);
      throw failure;
    }
    const files = collectFiles(RUN_DIR, '', new Map());
    for (const name of inputs.keys()) {
      if (files.has(name) && equalBytes(files.get(name), inputs.get(name))) files.delete(name);
    }
    return {
      status,
      stdout: Uint8Array.from(sink.out),
      stderr: decoder.decode(Uint8Array.from(sink.err)),
      files,
    };
  } finally {
    for (const pointer of allocated) core._free(pointer);
    FS.chdir('/');
    sweep();
    sink.out = [];
    sink.err = [];
  }
}

function equalBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

const MESSAGE = /^(.+?)(?::(\d+))?(?::(\d+))?: (error|warning|note): (.*)$/;

// The --diagnostics=gnu lines as objects; the source line and caret under
// an error go with it.
function parseMessages(text) {
  const messages = [];
  for (const line of text.split('\n')) {
    const match = MESSAGE.exec(line);
    if (match) {
      messages.push({
        file: match[1],
        line: match[2] ? Number(match[2]) : null,
        column: match[3] ? Number(match[3]) : null,
        severity: match[4],
        text: match[5],
      });
    } else if (line.startsWith(' ') && messages.length > 0) {
      const last = messages[messages.length - 1];
      if (last.sourceLine === undefined) last.sourceLine = line.slice(1);
    }
  }
  return messages;
}

// Options as the command line has them: a one-letter key is a switch
// (-a10, -q), any other a long option (--format=tzx, --check-loader; a
// camel-case key is written with hyphens). true gives the option alone,
// false, null and undefined leave it out, an array repeats it. A value of
// bytes, or an object { data, fileName, address, name }, is a file: it is
// written into the run's folder and the option names it as
// FILE[@ADDRESS][:NAME].
function optionArguments(options, reserved, inputs) {
  const args = [];
  let files = 0;
  const fileArgument = (value) => {
    const data = isBytes(value) ? value : value.data;
    const fallback = 'block-' + (++files) + '.bin';
    let name = plainFileName(isBytes(value) ? fallback : value.fileName, fallback);
    if (inputs.has(name)) name = 'block-' + files + '/' + name;
    inputs.set(name, bytesOf(data));
    let text = name;
    if (!isBytes(value) && value.address !== undefined) text += '@' + value.address;
    if (!isBytes(value) && value.name !== undefined) text += ':' + value.name;
    return text;
  };
  for (const [key, raw] of Object.entries(options ?? {})) {
    if (reserved.has(key)) continue;
    for (const value of Array.isArray(raw) ? raw : [raw]) {
      if (value === false || value === null || value === undefined) continue;
      if (key.length === 1) {
        args.push('-' + key + (value === true ? '' : String(value)));
        continue;
      }
      let option = '--' + kebab(key);
      if (value !== true) {
        const fileLike = isBytes(value) || (typeof value === 'object' && value.data !== undefined);
        option += '=' + (fileLike ? fileArgument(value) : String(value));
      }
      args.push(option);
    }
  }
  return args;
}

// Where --format puts the output, for a tape to append to.
const FORMAT_EXTENSIONS = {
  tap: '.tap', tzx: '.tzx', wav: '.wav', plus3dos: '.p3d', raw: '.raw',
  dsk: '.dsk', trd: '.trd', scl: '.scl', mdr: '.mdr',
};

function stem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/** Converts a listing; see tambrix.d.ts. */
export function convert(text, options = {}) {
  const source = plainFileName(options.fileName, 'program.bas');
  const inputs = new Map([[source, bytesOf(text)]]);
  const args = ['--diagnostics=gnu',
                ...optionArguments(options, new Set(['fileName', 'append', 'diagnostics']), inputs)];
  if (options.append !== undefined && options.append !== false) {
    const format = String(options.format ?? 'tap');
    const existing = stem(source) + (FORMAT_EXTENSIONS[format] ?? '.' + format);
    if (isBytes(options.append)) inputs.set(existing, bytesOf(options.append));
    args.push('--append');
  }
  args.push('--', source);
  const result = run('convert', args, inputs);
  const appendedTo = [...inputs.keys()].find((name) => name !== source && !name.includes('/') &&
                                               stem(name) === stem(source));
  let fileName = null;
  let tape = null;
  for (const [name, bytes] of result.files) {
    if (name.includes('/')) continue;
    fileName = name;
    tape = bytes;
  }
  if (tape === null && appendedTo !== undefined) {
    // An append that failed leaves the image as it was.
    fileName = appendedTo;
    tape = inputs.get(appendedTo);
  }
  return {
    tape,
    fileName,
    messages: parseMessages(result.stderr),
    exitStatus: result.status,
    output: decoder.decode(result.stdout),
    diagnostics: result.stderr,
  };
}

const PROGRAM_NOTE = /^Program "(.*)": tambrix(.*)$/;

/** Lists the programs of a tape, snapshot, disk or cartridge; see tambrix.d.ts. */
export function list(bytes, options = {}) {
  const input = plainFileName(options.fileName, 'tape.tap');
  const inputs = new Map([[input, bytesOf(bytes)]]);
  const quiet = Boolean(options.q || options.Q);
  const reserved = new Set(['fileName', 'diagnostics', 'q', 'Q', 'blocks']);
  const args = ['--diagnostics=gnu', ...optionArguments(options, reserved, inputs)];
  if (options.blocks) args.push('--blocks=' + (options.blocks === true ? 'blocks' : plainFileName(options.blocks, 'blocks')));
  args.push('--', input);
  const result = run('list', args, inputs);
  const programs = [];
  let messages = parseMessages(result.stderr);
  for (const message of messages) {
    const match = message.severity === 'note' && message.line === null ? PROGRAM_NOTE.exec(message.text) : null;
    if (match) programs.push({ name: match[1], switches: match[2].trim() });
  }
  // -q leaves out the line that names each program; it is still read for
  // the switches.
  if (quiet) messages = messages.filter((m) => !(m.severity === 'note' && PROGRAM_NOTE.test(m.text)));
  const files = {};
  for (const [name, data] of result.files) files[name] = data;
  return {
    listing: decoder.decode(result.stdout),
    switches: programs.length > 0 ? programs[0].switches : '',
    programs,
    messages,
    exitStatus: result.status,
    files,
    diagnostics: result.stderr,
  };
}

function readVersion() {
  const result = run('convert', ['--version'], new Map());
  return decoder.decode(result.stdout).trim().replace(/^tambrix /, '');
}

/** The keyword of each code (A3h to FFh) as a Spectrum lists it; null for the rest. */
export const keywords = Object.freeze(Array.from({ length: 256 }, (_, code) => {
  const name = core._tambrix_keyword(code);
  return name === 0 ? null : core.UTF8ToString(name);
}));

/** The version of TAMBRIX, "2.2". */
export const version = readVersion();
