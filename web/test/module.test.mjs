// The module under Node.js: the same bytes and messages as the executables,
// for the project's listings and the shared reference cases.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  OWN_LISTINGS, buildWeb, exampleCases, nativeConvert, nativeConvertWithFiles, nativeList, optionsOf,
} from './support.mjs';

const tambrix = await import(pathToFileURL(join(buildWeb, 'package/tambrix.mjs')).href);
const encoder = new TextEncoder();

function ownCases() {
  return Object.entries(OWN_LISTINGS).map(([name, value]) => {
    const { text, options } = typeof value === 'string' ? { text: value, options: {} } : value;
    return { name, bytes: encoder.encode(text), options };
  });
}

function sameAsNative(bytes, options) {
  const module = tambrix.convert(bytes, options);
  const native = nativeConvert(bytes, options);
  assert.equal(module.exitStatus, native.status, 'exit status');
  assert.equal(module.diagnostics, native.stderr, 'messages');
  assert.equal(module.output, native.stdout.toString('utf8'), 'standard output');
  const names = Object.keys(native.files);
  assert.deepEqual(module.fileName === null ? [] : [module.fileName], names, 'output file');
  if (names.length === 1) assert.deepEqual(module.tape, native.files[names[0]], 'tape bytes');
  return module;
}

test('version is the executables\' version', () => {
  assert.equal(tambrix.version, '2.2');
  const pkg = JSON.parse(readFileSync(join(buildWeb, 'package/package.json'), 'utf8'));
  assert.equal(pkg.version, '2.2.0');
});

test('the project\'s listings convert as tambrix converts them', async (t) => {
  for (const c of ownCases()) {
    await t.test(c.name, () => { sameAsNative(c.bytes, c.options); });
  }
});

test('the shared reference cases convert as tambrix converts them', async (t) => {
  const cases = exampleCases();
  if (cases.length === 0) {
    t.skip('no ../shared/examples here');
    return;
  }
  for (const c of cases) {
    await t.test(c.name, () => { sameAsNative(c.bytes, optionsOf(c.switches)); });
  }
});

test('messages are objects with the gnu form\'s parts', () => {
  const result = tambrix.convert('10 PRINT 1\n20 PRINT "hi\n');
  assert.equal(result.exitStatus, 1);
  assert.deepEqual(result.messages, [{
    file: 'program.bas', line: 2, column: 10, severity: 'error',
    text: 'BASIC line 20 misses terminating quote', sourceLine: '20 PRINT "hi',
  }]);
  const warned = tambrix.convert('10 PRINT 1\n10 PRINT 2\n', { fileName: 'game.bas' });
  assert.equal(warned.fileName, 'game.tap');
  assert.ok(warned.messages.length > 0);
  for (const m of warned.messages) {
    assert.equal(m.file, 'game.bas');
    assert.ok(['error', 'warning', 'note'].includes(m.severity));
  }
  const usage = tambrix.convert('10 PRINT 1\n', { o: 'out.tap' });
  assert.equal(usage.exitStatus, 1);
  assert.deepEqual(usage.messages.map((m) => [m.file, m.severity, m.text]),
                   [['tambrix', 'error', "Unknown switch 'o'"]]);
});

test('file options take bytes: a loading screen and a CODE block', () => {
  const screen = new Uint8Array(6912).map((_, i) => i & 0xff);
  const code = Uint8Array.of(0xc9);
  const options = { screen: { data: screen, fileName: 'title.scr' }, code: { data: code, fileName: 'ret.bin', address: 32768 } };
  const module = tambrix.convert('10 LOAD ""SCREEN$: LOAD ""CODE\n', options);
  const native = nativeConvertWithFiles('10 LOAD ""SCREEN$: LOAD ""CODE\n',
    ['--screen=title.scr', '--code=ret.bin@32768'], { 'title.scr': screen, 'ret.bin': code });
  assert.equal(module.exitStatus, native.status);
  assert.equal(module.diagnostics, native.stderr);
  assert.deepEqual(module.tape, native.files['program.tap']);
  assert.ok(module.tape.length > 6912);
});

test('--append adds to the image given', () => {
  const first = tambrix.convert('10 PRINT 1\n', { s: 'ONE' }).tape;
  const both = tambrix.convert('10 PRINT 2\n', { s: 'TWO', append: first });
  assert.equal(both.exitStatus, 0, both.diagnostics);
  assert.deepEqual(both.tape.subarray(0, first.length), first);
  assert.ok(both.tape.length > first.length);
});

test('list gives the lister\'s listing, switches and messages', async (t) => {
  for (const c of ownCases()) {
    const tape = tambrix.convert(c.bytes, c.options).tape;
    if (!tape || tambrix.convert(c.bytes, c.options).exitStatus !== 0) continue;
    await t.test(c.name, () => {
      const module = tambrix.list(tape);
      const native = nativeList(tape, {});
      assert.equal(module.exitStatus, native.status);
      assert.equal(module.listing, native.stdout.toString('utf8'));
      assert.equal(module.diagnostics, native.stderr);
      const note = /^tape\.tap: note: Program ".*": tambrix(.*)$/m.exec(native.stderr);
      assert.equal(module.switches, note[1].trim());
    });
  }
  const tape = tambrix.convert('10 PRINT 1\n', { a: 10, s: 'DEMO' }).tape;
  assert.equal(tambrix.list(tape).switches, '-a10 -sDEMO');
  assert.deepEqual(tambrix.list(tape, { q: true }).messages, []);
  assert.equal(tambrix.list(tape, { q: true }).switches, '-a10 -sDEMO');
});

const FORMATS = ['tap', 'tzx', 'wav', 'plus3dos', 'raw', 'dsk', 'trd', 'scl', 'mdr'];

test('every format converts as tambrix --format converts, and lists back as tambrix-list lists it', async (t) => {
  const text = encoder.encode('10 PRINT "formats"\n20 GO TO 10\n');
  for (const format of FORMATS) {
    await t.test(format, (t2) => {
      const options = format === 'tap' ? { a: 10 } : { a: 10, format };
      const module = sameAsNative(text, options);
      if (module.exitStatus !== 0) {
        t2.skip(`this build writes no ${format}: ${module.messages[0]?.text}`);
        return;
      }
      const listed = tambrix.list(module.tape, { fileName: module.fileName });
      const native = nativeList(module.tape, {}, module.fileName);
      assert.equal(listed.exitStatus, native.status);
      assert.equal(listed.listing, native.stdout.toString('utf8'));
      assert.equal(listed.diagnostics, native.stderr);
    });
  }
});

test('list refuses what is no image, and warns of a tape cut short', () => {
  for (const bytes of [new Uint8Array(0), Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0)]) {
    const result = tambrix.list(bytes, { fileName: 'x.bin' });
    assert.equal(result.exitStatus, 1);
    assert.equal(result.listing, '');
    assert.ok(result.messages.some((m) => m.severity === 'error' && m.file === 'x.bin'), result.diagnostics);
  }
  const cut = tambrix.list(tambrix.convert('10 PRINT 1\n').tape.subarray(0, 30), { fileName: 'cut.tap' });
  assert.equal(cut.exitStatus, 3);
  assert.ok(cut.messages.some((m) => m.severity === 'warning' && /cut short/.test(m.text)), cut.diagnostics);
});

test('calls are independent: nothing of one run is seen by the next', () => {
  const first = tambrix.convert('10 PRINT 1\n');
  tambrix.convert('10 PRINT "oops\n');
  tambrix.convert('10 PRINT 1\n', { code: { data: Uint8Array.of(1), fileName: 'program.tap', address: 1 } });
  tambrix.list(Uint8Array.of(1, 2, 3));
  // Files a run writes by a path of its own are gone after it too.
  tambrix.list(tambrix.convert('10 PRINT 1\n').tape, { split: true });
  tambrix.convert('10 PRINT 1\n', { code: '/tmp/missing@1' });
  const again = tambrix.convert('10 PRINT 1\n');
  assert.deepEqual(again, first);
  const blocks = tambrix.list(tambrix.convert('10 PRINT 1\n', { code: { data: Uint8Array.of(1), address: 32768 } }).tape,
    { blocks: true });
  assert.ok(Object.keys(blocks.files).some((name) => name.startsWith('blocks/')), Object.keys(blocks.files).join());
  assert.deepEqual(tambrix.list(tambrix.convert('10 PRINT 1\n').tape).files, {});
});
