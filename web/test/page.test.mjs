// The page in Debian's Chromium: it loads cleanly, converts what is typed
// into it as tambrix does, downloads the same bytes, lists dropped images as
// tambrix-list does, and draws the listing and screens as a Spectrum would.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { PNG } from 'pngjs';
import { serve, launch, waitConverted, conversions } from './browser.mjs';
import {
  OWN_LISTINGS, buildWeb, exampleCases, nativeConvert, nativeConvertWithFiles, nativeList, runNative, tambrixList,
} from './support.mjs';

const ROM = process.env.TAMBRIX_FONT_ROM ?? '/usr/share/spectrum-roms/opense.rom';
const shots = process.env.TAMBRIX_WEB_SHOTS ?? join(buildWeb, 'screenshots');
const encoder = new TextEncoder();

let server, chromium, page, downloads, problems;
const downloadNames = new Map();
const downloadEnds = [];

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await serve(join(buildWeb, 'site'));
  chromium = await launch();
  page = await chromium.browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  problems = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') problems.push(`${m.type()}: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
  downloads = mkdtempSync(join(tmpdir(), 'tambrix-downloads-'));
  // Downloads saved under their ids, and followed by the browser's events.
  const session = await chromium.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  session.on('Browser.downloadWillBegin', (event) => { downloadNames.set(event.guid, event.suggestedFilename); });
  session.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed' || event.state === 'canceled') downloadEnds.push(event);
  });
  await page.goto(server.origin + '/');
  await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 30000 });
  // The service worker has kept the files and serves the page from now on.
  await page.waitForFunction(() => document.body.dataset.offline === 'ready' && navigator.serviceWorker.controller !== null,
    { timeout: 30000 });
});

after(async () => {
  await chromium?.close();
  await server?.close();
  if (downloads) rmSync(downloads, { recursive: true, force: true });
});

// --- Helpers -------------------------------------------------------------

// The listing put into the editor as a paste does; options set in the form.
async function enter(text, options = {}, { type = false } = {}) {
  const before = await conversions(page);
  await page.evaluate((opts) => {
    const set = (id, value) => { document.getElementById(id).value = value; };
    set('opt-name', opts.s ?? '');
    set('opt-autostart', opts.a ?? '');
    document.getElementById('opt-case').checked = Boolean(opts.c);
    document.getElementById('opt-nocheck').checked = Boolean(opts.n);
    document.getElementById('opt-nowarn').checked = Boolean(opts.w);
    document.getElementById('opt-labels').checked = Boolean(opts.labels);
  }, options);
  if (type) {
    await page.evaluate(() => { document.getElementById('source').value = ''; });
    await page.focus('#source');
    await page.keyboard.type(text, { delay: 2 });
  } else {
    await page.evaluate((value) => {
      const source = document.getElementById('source');
      source.value = value;
      source.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
  }
  await waitConverted(page, before);
}

async function shownMessages() {
  return page.$$eval('#messages li', (items) => items.map((li) => ({
    line: li.dataset.line === '' ? null : Number(li.dataset.line),
    column: li.dataset.column === '' ? null : Number(li.dataset.column),
    severity: li.dataset.severity,
    text: li.textContent.replace(/^.*?: (error|warning|note): /, ''),
  })));
}

// The gnu lines of a native run as the page shows them.
function gnuMessages(stderr) {
  const messages = [];
  for (const line of stderr.split('\n')) {
    const m = /^(.+?)(?::(\d+))?(?::(\d+))?: (error|warning|note): (.*)$/.exec(line);
    if (m) messages.push({ line: m[2] ? Number(m[2]) : null, column: m[3] ? Number(m[3]) : null, severity: m[4], text: m[5] });
  }
  return messages;
}

// Clicks a download button; the name the page gave the file and its bytes.
async function downloadedBytes(format) {
  const seen = downloadEnds.length;
  await page.click(`#downloads button[data-format="${format}"]`);
  const deadline = Date.now() + 15000;
  while (Date.now() < deadline) {
    const end = downloadEnds[seen];
    if (end) {
      assert.equal(end.state, 'completed', `the ${format} download was cancelled`);
      const path = join(downloads, end.guid);
      const bytes = new Uint8Array(readFileSync(path));
      rmSync(path);
      return { name: downloadNames.get(end.guid), bytes };
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error(`no download of ${format} (${downloadNames.size} begun before it); the page says "${await page.$eval('#status', (e) => e.textContent)}"`);
}

// Drops a file on the page, its status line emptied first so that what
// the test waits for is about this file.
async function dropFile(name, bytes) {
  await page.evaluate((fileName, data) => {
    document.getElementById('status').textContent = '';
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(data)], fileName));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, [...bytes]);
}

async function statusAfter(pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('status').textContent),
    { timeout: 60000 }, pattern.source);
  return page.$eval('#status', (s) => s.textContent);
}

// The table: the project's listings and a spread of the shared cases.
function tableCases() {
  // A text area holds no CR: its line ends are LF whatever was pasted.
  const own = Object.entries(OWN_LISTINGS).filter(([name]) => !name.includes('crlf')).map(([name, value]) => {
    const { text, options } = typeof value === 'string' ? { text: value, options: {} } : value;
    return { name, text, options };
  });
  const shared = exampleCases().filter((c) => c.switches.length === 0)
    .filter((_, i) => i % 12 === 0)
    .map((c) => ({ name: c.name, text: new TextDecoder().decode(c.bytes), options: {}, bytes: c.bytes }))
    .filter((c) => encoder.encode(c.text).length === c.bytes.length && Buffer.from(encoder.encode(c.text)).equals(Buffer.from(c.bytes)) && !c.text.includes('\r'));
  return own.concat(shared);
}

// --- Pictures the tests make themselves ------------------------------------

const COLOURS = [0x000000, 0x0000d7, 0xd70000, 0xd700d7, 0x00d700, 0x00d7d7, 0xd7d700, 0xd7d7d7,
  0x000000, 0x0000ff, 0xff0000, 0xff00ff, 0x00ff00, 0x00ffff, 0xffff00, 0xffffff];

function romFont() {
  const rom = readFileSync(ROM);
  return rom.subarray(0x3d00, 0x4000);
}

// The quarter blocks by their shape: top left, top right, bottom left, bottom right.
const QUARTERS = { '▘': [1, 0, 0, 0], '▝': [0, 1, 0, 0], '▖': [0, 0, 1, 0], '▗': [0, 0, 0, 1], '█': [1, 1, 1, 1], ' ': [0, 0, 0, 0] };

function cellShape(ch, font) {
  const quarters = QUARTERS[ch];
  if (quarters && ch !== ' ') {
    return Array.from({ length: 8 }, (_, y) => {
      const [left, right] = y < 4 ? quarters.slice(0, 2) : quarters.slice(2);
      return (left ? 0xf0 : 0) | (right ? 0x0f : 0);
    });
  }
  const code = ch === '£' ? 0x60 : ch === '©' ? 0x7f : ch.charCodeAt(0);
  return [...font.subarray((code - 32) * 8, (code - 32) * 8 + 8)];
}

// rows: [{ text, ink, paper }] runs per screen row; a 256-wide picture.
function referenceRows(rows, font) {
  // The page shows at least the 22 rows of the upper screen.
  rows = rows.concat(Array.from({ length: Math.max(0, 22 - rows.length) }, () => []));
  const width = 256, height = rows.length * 8;
  const colour = new Uint32Array(width * height);
  rows.forEach((runs, r) => {
    let column = 0;
    const cells = [];
    for (const run of runs) for (const ch of run.text) cells.push({ ch, ink: run.ink ?? 0, paper: run.paper ?? 7 });
    while (cells.length < 32) cells.push({ ch: ' ', ink: 0, paper: 7 });
    for (const c of cells) {
      const shape = cellShape(c.ch, font);
      for (let y = 0; y < 8; ++y) for (let x = 0; x < 8; ++x) {
        colour[(r * 8 + y) * width + column * 8 + x] = (shape[y] >> (7 - x)) & 1 ? COLOURS[c.ink] : COLOURS[c.paper];
      }
      column += 1;
    }
  });
  return { width, height, colour };
}

function referenceScreen(screen) {
  const width = 256, height = 192;
  const colour = new Uint32Array(width * height);
  for (let y = 0; y < height; ++y) {
    const third = y >> 6, characterRow = (y >> 3) & 7, pixelLine = y & 7;
    for (let x = 0; x < width; ++x) {
      const byte = screen[third * 2048 + pixelLine * 256 + characterRow * 32 + (x >> 3)];
      const attribute = screen[6144 + (y >> 3) * 32 + (x >> 3)];
      const bright = attribute & 0x40 ? 8 : 0;
      const on = (byte << (x & 7)) & 0x80;
      colour[y * width + x] = COLOURS[(on ? attribute & 7 : (attribute >> 3) & 7) + bright];
    }
  }
  return { width, height, colour };
}

// An element's screenshot against a reference: every Spectrum pixel, read
// at the middle of the square the page scales it to.
async function compareShot(selector, reference, file) {
  const element = await page.$(selector);
  const shot = PNG.sync.read(Buffer.from(await element.screenshot({ path: join(shots, file) })));
  const scale = shot.width / reference.width;
  assert.ok(Number.isInteger(scale) && scale >= 1, `scale ${scale}`);
  assert.equal(shot.height, reference.height * scale, 'height');
  let wrong = 0;
  for (let y = 0; y < reference.height; ++y) {
    for (let x = 0; x < reference.width; ++x) {
      const at = ((y * scale + (scale >> 1)) * shot.width + x * scale + (scale >> 1)) * 4;
      const got = (shot.data[at] << 16) | (shot.data[at + 1] << 8) | shot.data[at + 2];
      if (got !== reference.colour[y * reference.width + x]) wrong += 1;
    }
  }
  assert.equal(wrong, 0, `${wrong} pixels differ from the reference (${file})`);
}

// --- The tests ---------------------------------------------------------------

test('the page loads without console errors and fetches only its own files', async () => {
  assert.deepEqual(problems, []);
  for (const url of server.requests) assert.ok(url.startsWith('/'), url);
  const title = await page.title();
  assert.match(title, /TAMBRIX/);
  assert.equal(await page.$eval('#version', (e) => e.textContent), '2.2');
});

test('typed listings give tambrix\'s tape bytes and messages, and the download has those bytes', async (t) => {
  const cases = tableCases();
  const table = [];
  let first = true;
  for (const c of cases) {
    await t.test(c.name, async () => {
      // The first few by real key presses, the rest as pastes.
      await enter(c.text, c.options, { type: first || c.text.length < 40 });
      first = false;
      const native = nativeConvert(encoder.encode(c.text), c.options);
      assert.deepEqual(await shownMessages(), gnuMessages(native.stderr), 'messages');
      const names = Object.keys(native.files);
      let downloaded = '-';
      if (native.status === 0) {
        const got = await downloadedBytes('tap');
        assert.equal(got.name, names[0]);
        assert.deepEqual(got.bytes, native.files[names[0]], 'downloaded tape');
        downloaded = `${got.bytes.length} bytes, same`;
      } else {
        assert.match(await page.$eval('#status', (s) => s.textContent), /Not converted/);
      }
      table.push(`${c.name.padEnd(28)} exit ${native.status}  messages ${String(gnuMessages(native.stderr).length).padStart(2)} same  download ${downloaded}`);
    });
  }
  t.diagnostic('listing table (page against native tambrix):');
  for (const line of table) t.diagnostic('  ' + line);
  assert.deepEqual(problems, []);
});

test('every format the page offers downloads what tambrix --format writes', async (t) => {
  const text = '10 PRINT "formats"\n20 GO TO 10\n';
  await enter(text);
  const formats = await page.$$eval('#downloads button', (b) => b.map((x) => x.dataset.format));
  assert.ok(formats.includes('tap'));
  for (const format of formats) {
    const native = nativeConvert(encoder.encode(text), format === 'tap' ? {} : { format });
    assert.equal(native.status, 0, native.stderr);
    const got = await downloadedBytes(format);
    const [name] = Object.keys(native.files);
    assert.equal(got.name, name);
    assert.deepEqual(got.bytes, native.files[name], format);
  }
  t.diagnostic(`formats downloaded, each the same bytes as tambrix writes: ${formats.join(', ')}`);
});

test('a message marks its line and takes the caret there', async () => {
  await enter('10 PRINT 1\n20 PRINT "oops\n30 STOP\n');
  const marked = await page.$$eval('#gutter span', (s) => s.map((x) => [x.className, x.textContent]));
  assert.deepEqual(marked, [['mark-error', '2✖']]);
  await page.focus('#messages button');
  await page.keyboard.press('Enter');
  const caret = await page.evaluate(() => [document.activeElement.id, document.getElementById('source').selectionStart]);
  assert.deepEqual(caret, ['source', 11 + 9]);
});

test('a dropped or opened tape gives tambrix-list\'s listing and switches', async () => {
  const text = '10 REM {INK 2}dropped\n20 PRINT "£";1.5\n';
  const made = nativeConvert(encoder.encode(text), { a: 20, s: 'DROP' });
  const tape = made.files['program.tap'];
  const native = nativeList(tape, {}, 'drop.tap');
  await dropFile('drop.tap', tape);
  assert.match(await statusAfter(/Listed|no listing/), /Listed 1 program of drop\.tap: tambrix -a20 -sDROP/);
  await page.waitForFunction(() => document.body.dataset.state === 'idle');
  assert.equal(await page.$eval('#source', (s) => s.value), native.stdout.toString('utf8'));
  assert.equal(await page.$eval('#opt-autostart', (s) => s.value), '20');
  assert.equal(await page.$eval('#opt-name', (s) => s.value), 'DROP');
  // The listing converts back to the same tape.
  assert.deepEqual((await downloadedBytes('tap')).bytes, tape);
  // The same through the file chooser.
  const dir = mkdtempSync(join(tmpdir(), 'tambrix-open-'));
  try {
    writeFileSync(join(dir, 'opened.tap'), tape);
    const input = await page.$('#open-file');
    await page.evaluate(() => { document.getElementById("status").textContent = ""; });
    await input.uploadFile(join(dir, 'opened.tap'));
    assert.match(await statusAfter(/Listed .* of opened\.tap/), /opened\.tap/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// Images of the same program in every form the tools here make; each is
// dropped on the page and must come out as tambrix-list lists it.
function droppedImages() {
  const text = '10 REM {INK 2}dropped\n20 PRINT "£";1.5\n';
  const tape = nativeConvert(encoder.encode(text), { a: 20, s: 'DROP' }).files['program.tap'];
  const images = [['game.tap', tape], ['cut.tap', tape.subarray(0, 30)],
    ['photo.png', Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82)]];
  const dir = mkdtempSync(join(tmpdir(), 'tambrix-images-'));
  try {
    writeFileSync(join(dir, 'game.tap'), tape);
    for (const kind of ['tzx', 'csw', 'pzx']) {
      const made = spawnSync('tapeconv', ['game.tap', `game.${kind}`], { cwd: dir });
      if (made.status === 0) images.push([`game.${kind}`, new Uint8Array(readFileSync(join(dir, `game.${kind}`)))]);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  // A 48K snapshot with the program where BASIC keeps it (PROG at 23755,
  // VARS behind it, an empty variables area), and what snapconv makes of it.
  const program = tape.subarray(24 + 3, tape.length - 1);
  const memory = new Uint8Array(49152);
  const word = (address, value) => { memory[address - 16384] = value & 0xff; memory[address - 16383] = value >> 8; };
  memory.set(program, 23755 - 16384);
  const vars = 23755 + program.length;
  memory[vars - 16384] = 0x80;
  word(23635, 23755);
  word(23627, vars);
  word(23641, vars + 1);
  const sna = new Uint8Array(27 + 49152);
  sna[24] = 0xff;  // the stack pointer, 0xFF00
  sna.set(memory, 27);
  images.push(['game.sna', sna]);
  const snapshots = mkdtempSync(join(tmpdir(), 'tambrix-snapshots-'));
  try {
    writeFileSync(join(snapshots, 'game.sna'), sna);
    for (const kind of ['z80', 'szx']) {
      const made = spawnSync('snapconv', ['game.sna', `game.${kind}`], { cwd: snapshots });
      if (made.status === 0) images.push([`game.${kind}`, new Uint8Array(readFileSync(join(snapshots, `game.${kind}`)))]);
    }
  } finally {
    rmSync(snapshots, { recursive: true, force: true });
  }
  // The other media tambrix writes, where this build writes them.
  for (const format of ['wav', 'plus3dos', 'dsk', 'trd', 'scl', 'mdr']) {
    const made = nativeConvert(encoder.encode(text), { a: 20, s: 'DROP', format });
    const [name] = Object.keys(made.files);
    if (made.status === 0 && name) images.push([name.replace('program', 'game'), made.files[name]]);
  }
  return images;
}

// After the tables' twenty downloads, headless Chromium began no download
// from that page load once the listing had been changed by a <select>
// (twenty-five clicks in a row on a fresh load all download): the tests
// after the tables start on a page opened again.
async function reopen() {
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 30000 });
}

test('a tape of several programs offers each, listed as tambrix-list --split lists it', async () => {
  await reopen();
  const one = nativeConvert(encoder.encode('10 PRINT "one"\n'), { s: 'ONE', a: 10 }).files['program.tap'];
  const two = nativeConvert(encoder.encode('20 PRINT "two"\n'), { s: 'TWO' }).files['program.tap'];
  const both = new Uint8Array([...one, ...two]);
  const native = runNative(tambrixList, ['--diagnostics=gnu', '--split', '--', 'two.tap'], 'two.tap', both);
  assert.equal(native.status, 0, native.stderr);
  await dropFile('two.tap', both);
  assert.match(await statusAfter(/Listed .* of two\.tap/), /Listed 2 programs of two\.tap/);
  await page.waitForFunction(() => document.body.dataset.state === 'idle' && document.body.dataset.current === 'true');
  assert.deepEqual(await page.$$eval('#program-choice option', (o) => o.map((x) => x.textContent)), ['1: ONE', '2: TWO']);
  assert.equal(await page.$eval('#source', (e) => e.value), new TextDecoder().decode(native.files['two-1-ONE.bas']));
  assert.deepEqual((await downloadedBytes('tap')).bytes, one);
  const before = await conversions(page);
  await page.select('#program-choice', '1');
  await waitConverted(page, before);
  assert.equal(await page.$eval('#source', (e) => e.value), new TextDecoder().decode(native.files['two-2-TWO.bas']));
  assert.equal(await page.$eval('#opt-name', (e) => e.value), 'TWO');
  assert.deepEqual((await downloadedBytes('tap')).bytes, two);
});

test('every dropped image comes out as tambrix-list lists it, or with its message', async (t) => {
  for (const [name, bytes] of droppedImages()) {
    await t.test(name, async () => {
      const native = nativeList(bytes, { blocks: 'blocks' }, name);
      const before = await conversions(page);
      await dropFile(name, bytes);
      const status = await statusAfter(new RegExp(name.replace('.', '\\.') + '.*(Listed|no listing)|Listed .* of ' + name.replace('.', '\\.')));
      // The page asks for the blocks as files (for the screens among them)
      // and keeps the lister's shell command for them to itself.
      const expected = gnuMessages(native.stderr)
        .filter((m) => !(m.severity === 'note' && /^tambrix .* blocks\//.test(m.text)));
      if (native.status === 1) {
        assert.match(status, /no listing/);
        assert.deepEqual(await shownMessages(), expected);
        t.diagnostic(`${name}: no listing, "${expected.find((m) => m.severity === 'error')?.text}"`);
        return;
      }
      await waitConverted(page, before);
      assert.equal(await page.$eval('#source', (s) => s.value), native.stdout.toString('utf8'));
      const shown = await shownMessages();
      assert.deepEqual(shown.slice(0, expected.length), expected);
      t.diagnostic(`${name}: listed as tambrix-list lists it (exit ${native.status}, ${expected.length} messages)`);
    });
  }
});

test('a loading screen chosen in the options goes on the tape and is shown', async () => {
  const screen = new Uint8Array(6912).map((_, i) => (i * 7) & 0xff);
  const dir = mkdtempSync(join(tmpdir(), 'tambrix-option-screen-'));
  try {
    writeFileSync(join(dir, 'title.scr'), screen);
    await enter('10 LOAD ""SCREEN$\n');
    const before = await conversions(page);
    await (await page.$('#opt-screen')).uploadFile(join(dir, 'title.scr'));
    await waitConverted(page, before);
    const made = nativeConvertWithFiles('10 LOAD ""SCREEN$\n', ['--screen=title.scr'], { 'title.scr': screen });
    assert.equal(made.status, 0, made.stderr);
    assert.deepEqual((await downloadedBytes('tap')).bytes, made.files['program.tap']);
    await compareShot('#screens canvas.screen', referenceScreen(screen), 'option-screen.png');
  } finally {
    rmSync(dir, { recursive: true, force: true });
    if (await page.$eval('#clear-screen', (b) => !b.hidden)) {
      const before = await conversions(page);
      await page.click('#clear-screen');
      await waitConverted(page, before);
    }
  }
});

test('a listing in another character set is converted as its bytes stand', async () => {
  const bytes = Uint8Array.from([...'10 PRINT "caf'].map((c) => c.charCodeAt(0)).concat([0xe9, 0x22, 0x0a]));
  const native = nativeConvert(bytes, {}, 'latin1.bas');
  await dropFile('latin1.bas', bytes);
  assert.match(await statusAfter(/latin1\.bas/), /no UTF-8 text/);
  await page.waitForFunction(() => document.body.dataset.state === 'idle' && document.body.dataset.current === 'true');
  assert.equal(await page.$eval('#source', (e) => e.value), '10 PRINT "café"\n');
  assert.deepEqual(await shownMessages(), gnuMessages(native.stderr));
  assert.ok((await shownMessages()).some((m) => /code E9h/.test(m.text)), native.stderr);
});

test('other switches and long options typed as on the command line', async () => {
  const text = '10 print "lower"\n20 REM x\n';
  await page.evaluate(() => { document.getElementById('opt-more').value = '-c --dialect=zmakebas'; });
  await enter(text);
  const native = nativeConvert(encoder.encode(text), { c: true, dialect: 'zmakebas' });
  assert.equal(native.status, 0, native.stderr);
  assert.deepEqual((await downloadedBytes('tap')).bytes, native.files['program.tap']);
  await page.evaluate(() => { document.getElementById('opt-more').value = '--no-such-option'; });
  await enter(text);
  assert.deepEqual(await shownMessages(), gnuMessages(nativeConvert(encoder.encode(text), { 'no-such-option': true }).stderr));
  await page.evaluate(() => { document.getElementById('opt-more').value = ''; });
  await enter('10 PRINT 1\n');
});

test('the listing is drawn as a Spectrum lists it, in the ROM\'s characters', async () => {
  await enter('10 PRINT "{INK 2}red{INK 0}▝▘█{A}"\n20 REM {PAPER 6}{INK 1}x£©\n');
  const rows = [
    [{ text: '  10 PRINT "' }, { text: 'red', ink: 2 }, { text: '▝▘█A"' }],
    [{ text: '  20 REM ' }, { text: 'x£©', ink: 1, paper: 6 }],
  ];
  await compareShot('#listing-canvas', referenceRows(rows, romFont()), 'listing.png');
});

// The program of the OpenSE layout's check: keywords after operators,
// colons and names without spaces, functions and commands, numbers of one
// to four digits, a line that wraps.
const SPACING_LISTING = [
  '1 LET a=INT (RND*10)+PI:PRINT a;INK 2;PAPER 6;"x";AT 1,1;TAB 3;a',
  '20 IF a>=2 AND a<>3 OR NOT a THEN GO TO 9999',
  '300 DEF FN f(x)=x*2:PRINT FN f(2);INKEY$;CODE "a";SIN 1+COS 2',
  '4000 FOR i=1 TO 10 STEP 2:NEXT i:OPEN #4,"s":CLOSE #4:REM {INK 2}red',
  '9999 GO SUB 20:RETURN',
].join('\n') + '\n';

const emulatorTools = ['fuse-sdl', 'Xvfb', 'xdotool', 'xwd'].every(
  (tool) => spawnSync('sh', ['-c', `command -v ${tool}`]).status === 0);

test('the OpenSE layout is what the emulated Spectrum with that ROM lists', { skip: !emulatorTools && 'no Fuse, Xvfb, xdotool or xwd here' }, async (t) => {
  const made = nativeConvert(encoder.encode(SPACING_LISTING), {});
  assert.equal(made.status, 0, made.stderr);
  const dir = mkdtempSync(join(tmpdir(), 'tambrix-spectrum-'));
  let spectrumRows;
  try {
    writeFileSync(join(dir, 'spacing.tap'), made.files['program.tap']);
    const run = spawnSync('python3', [join(import.meta.dirname, 'emulator_list.py'), join(dir, 'spacing.tap'),
      join(shots, 'emulator-list.png')], { timeout: 120000 });
    assert.equal(run.status, 0, run.stderr.toString());
    spectrumRows = run.stdout.toString('utf8').replace(/\n$/, '').split('\n').map((r) => r.trimEnd());
    assert.equal(spectrumRows.length, 24);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  await page.select('#layout', 'opense');
  await enter(SPACING_LISTING);
  const pageRows = (await page.$eval('#listing-text', (e) => e.textContent)).split('\n').map((r) => r.trimEnd());
  await (await page.$('#spectrum-section')).screenshot({ path: join(shots, 'opense-layout.png') });
  await page.select('#layout', 'sinclair');
  t.diagnostic('the emulated Spectrum\'s LIST, and the page\'s rows:');
  for (let i = 0; i < pageRows.length; ++i) t.diagnostic(`  |${spectrumRows[i].padEnd(32)}|  |${pageRows[i].padEnd(32)}|`);
  assert.deepEqual(spectrumRows.slice(0, pageRows.length), pageRows);
  // Below the listing only the report ("OK, 0:1") in the last row.
  assert.ok(spectrumRows.slice(pageRows.length, -1).every((r) => r === ''), 'nothing else listed');
  assert.match(spectrumRows[23], /^OK, /);
});

test('the loading screen of a dropped tape is shown as its picture', async () => {
  // Words in the ROM's characters on stripes of every colour, a bright
  // lower third and a flashing cell (drawn as it first shows).
  const font = romFont();
  const screen = new Uint8Array(6912);
  const words = 'TAMBRIX  LOADING SCREEN  ';
  for (let row = 0; row < 24; ++row) {
    for (let column = 0; column < 32; ++column) {
      const code = words.charCodeAt((row * 3 + column) % words.length);
      for (let line = 0; line < 8; ++line) {
        const y = row * 8 + line;
        screen[(y >> 6) * 2048 + (y & 7) * 256 + ((y >> 3) & 7) * 32 + column] = font[(code - 32) * 8 + line];
      }
      screen[6144 + row * 32 + column] = ((row + column) % 8) << 3 | (7 - (row % 8)) | (row >= 16 ? 0x40 : 0) | (row === 0 && column === 0 ? 0x80 : 0);
    }
  }
  const made = nativeConvertWithFiles('10 LOAD ""SCREEN$\n', ['--screen=title.scr'], { 'title.scr': screen });
  assert.equal(made.status, 0, made.stderr);
  await dropFile('loading.tap', made.files['program.tap']);
  await statusAfter(/Listed .* of loading\.tap/);
  await page.waitForSelector('#screens canvas.screen');
  await compareShot('#screens canvas.screen', referenceScreen(screen), 'loading-screen.png');
  await page.screenshot({ path: join(shots, 'page-dropped-tape.png'), fullPage: true });
  // The screen is the page's loading screen now: the download is the tape dropped.
  await page.waitForFunction(() => document.body.dataset.state === 'idle' && document.body.dataset.current === 'true');
  assert.deepEqual((await downloadedBytes('tap')).bytes, made.files['program.tap']);
  const before = await conversions(page);
  await page.click('#clear-screen');
  await waitConverted(page, before);
});

test('bad drops give a message and never stop the page', async (t) => {
  const png = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82);
  await dropFile('photo.png', png);
  assert.match(await statusAfter(/photo\.png/), /photo\.png .*no listing/);
  const tape = nativeConvert(encoder.encode('10 PRINT 1\n'), {}).files['program.tap'];
  await dropFile('cut.tap', tape.subarray(0, 30));
  const cut = await statusAfter(/cut\.tap/);
  assert.match(cut, /cut\.tap/);
  assert.ok((await shownMessages()).some((m) => m.severity === 'warning' && /cut short/.test(m.text)));
  // 100 MB made in the page itself; the page answers while it is listed,
  // and shows its progress once the work takes a while.
  await page.evaluate(() => {
    document.getElementById('status').textContent = '';
    window.progressSeen = false;
    new MutationObserver(() => {
      if (!document.getElementById('progress').hidden) window.progressSeen = true;
    }).observe(document.getElementById('progress'), { attributes: true });
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(100 * 1000 * 1000).fill(0x41)], 'huge.bin'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  const started = Date.now();
  await page.evaluate(() => 1);
  const answer = Date.now() - started;
  assert.ok(answer < 1000, `the page answered after ${answer} ms`);
  const huge = await statusAfter(/huge\.bin \(/);
  assert.match(huge, /huge\.bin \(100 MB\)/);
  const progressSeen = await page.evaluate(() => window.progressSeen);
  t.diagnostic(`100 MB drop: the page answered in ${answer} ms, progress shown: ${progressSeen}; status "${huge}"`);
  assert.deepEqual(problems, []);
});

test('works offline once loaded and sends nothing', async () => {
  const seen = server.requests.length;
  await page.setOfflineMode(true);
  try {
    await enter('10 PRINT "offline"\n');
    const expected = nativeConvert(encoder.encode('10 PRINT "offline"\n'), {}).files['program.tap'];
    assert.deepEqual((await downloadedBytes('tap')).bytes, expected);
    // A fresh worker (what Stop makes) and the page itself, opened again.
    await page.evaluate(() => document.getElementById('stop').click());
    await enter('10 PRINT "offline"\n');
    assert.deepEqual((await downloadedBytes('tap')).bytes, expected);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 30000 });
    await enter('10 PRINT "offline"\n');
    assert.deepEqual((await downloadedBytes('tap')).bytes, expected);
  } finally {
    await page.setOfflineMode(false);
  }
  assert.equal(server.requests.length, seen, 'no request after loading');
});

test('keyboard only: Tab reaches the listing and the downloads, Enter downloads', async () => {
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  const reached = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.dataset.format || document.activeElement.tagName));
  }
  assert.ok(reached.includes('source'), reached.join(' '));
  assert.ok(reached.includes('open-file'), reached.join(' '));
  // Tab leaves the editor (no focus trap), and Enter on a download button saves.
  while (await page.evaluate(() => document.activeElement.dataset.format !== 'tap')) await page.keyboard.press('Tab');
  const seen = downloadEnds.length;
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /Saved/.test(document.getElementById('status').textContent));
  const deadline = Date.now() + 15000;
  while (downloadEnds.length === seen && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 20));
  assert.equal(downloadEnds[seen]?.state, 'completed', 'the download from the keyboard');
});

test('axe finds no WCAG 2.1 A or AA fault, with messages, options and pictures shown', async (t) => {
  // A page of its own: axe is injected, which the page's own policy forbids.
  const checked = await chromium.browser.newPage();
  try {
    await checked.setBypassCSP(true);
    await checked.setViewport({ width: 1280, height: 900 });
    await checked.goto(server.origin + '/');
    await checked.waitForFunction(() => document.body.dataset.ready === 'true');
    await checked.evaluate(() => {
      const source = document.getElementById('source');
      source.value = '10 PRINT "{INK 2}x"\n10 PRINT 1\n20 PRONT 2\n';
      source.dispatchEvent(new Event('input', { bubbles: true }));
      document.querySelector('details:not([open])')?.setAttribute('open', '');
    });
    await checked.waitForFunction(() => document.querySelectorAll('#messages li').length > 0 &&
      document.body.dataset.current === 'true');
    await checked.addScriptTag({ path: join(import.meta.dirname, 'node_modules/axe-core/axe.min.js') });
    const result = await checked.evaluate(() => window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    }));
    const faults = result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
    t.diagnostic(`axe: ${result.passes.length} rules pass, ${result.violations.length} fail, ${result.incomplete.length} need a person`);
    assert.deepEqual(faults, []);
  } finally {
    await checked.close();
  }
});

test('readable at 200% zoom and on a phone: one column, nothing wider than the screen', async () => {
  const views = [
    { name: 'zoom-200', width: 640, height: 450, deviceScaleFactor: 2 },
    { name: 'phone', width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { name: 'desktop', width: 1280, height: 900 },
  ];
  for (const view of views) {
    await page.setViewport(view);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    await enter('10 PRINT "{INK 2}Hello{INK 0} ▝▘█{A}"\n10 PRINT AT 1,1;"again"\n20 GO TO 10\n');
    const layout = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth,
      columns: getComputedStyle(document.querySelector('main')).gridTemplateColumns.split(' ').length,
    }));
    assert.ok(layout.scroll <= layout.client, `${view.name}: ${layout.scroll} wide in ${layout.client}`);
    if (view.width < 900) assert.equal(layout.columns, 1, view.name);
    await page.screenshot({ path: join(shots, `page-${view.name}.png`), fullPage: true });
  }
  assert.deepEqual(problems, []);
});
