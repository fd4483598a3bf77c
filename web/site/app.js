// The page: the listing, its messages as it is typed, the downloads, the
// listings of dropped images and the Spectrum's view of the program. All
// conversions run in a worker (worker.js); this thread only shows them.
import { tapProgram, listingRows, rowsText, drawRows, drawScreen, paint } from './zx_view.js';

const $ = (id) => document.getElementById(id);
const source = $('source'), gutter = $('gutter'), messagesList = $('messages');
const statusLine = $('status'), progress = $('progress'), progressText = $('progress-text');
const canvas = $('listing-canvas'), listingNote = $('listing-note');

const SCREEN_BYTES = 6912;
// A listing larger than this is no listing a Spectrum could hold.
const MAX_TEXT_BYTES = 1 << 20;
const MAX_LISTED_ROWS = 2000;
const SCREEN_ROWS = 22;
const LARGE_FILE_BYTES = 16 << 20;
// A job that takes longer shows the progress bar and its Stop button.
const PROGRESS_DELAY_MS = 150;

const FORMAT_TITLES = {
  tap: 'TAP tape', tzx: 'TZX tape', wav: 'WAV recording', plus3dos: '+3DOS file',
  raw: 'program bytes', dsk: '+3 disk', trd: 'TR-DOS disk', scl: 'SCL archive', mdr: 'Microdrive cartridge',
};

let worker = null;
let workerReady = null;
let info = null;  // what the worker said when it was ready
let nextJob = 1;
const pending = new Map();
let font = null;
// The keyword names of the OpenSE BASIC ROM, A5h to FFh.
let openseKeywords = null;
let lastDrawn = null;  // { tape, messages } of the listing drawn
let listingFile = 'program.bas';
let loadingScreen = null;  // { name, bytes }
let conversions = 0;
// What the lister said about the image the listing came from, shown with
// the listing's own messages until the listing is edited.
let imageMessages = [];

function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  workerReady = new Promise((resolve, reject) => {
    worker.onmessage = (event) => {
      const data = event.data;
      if (data.ready) {
        info = data;
        resolve(data);
        return;
      }
      const job = pending.get(data.id);
      if (!job) return;
      pending.delete(data.id);
      if (data.error) {
        job.reject(new Error(data.error));
        // The module stops taking work after a failure inside it.
        restartWorker();
      }
      else job.resolve(data.result);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      const failure = new Error(event.message || 'the converter stopped');
      reject(failure);
      for (const job of pending.values()) job.reject(failure);
      pending.clear();
      restartWorker();
    };
  });
  return workerReady;
}

function restartWorker() {
  if (worker) worker.terminate();
  for (const job of pending.values()) job.reject(new Error('stopped'));
  pending.clear();
  startWorker();
}

// One job in the worker, with the progress bar once it takes a while.
async function job(kind, input, options, label) {
  await workerReady;
  const id = nextJob++;
  const timer = setTimeout(() => {
    progressText.textContent = label;
    progress.hidden = false;
  }, PROGRESS_DELAY_MS);
  document.body.dataset.state = 'busy';
  try {
    return await new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      worker.postMessage({ id, kind, input, options });
    });
  } finally {
    clearTimeout(timer);
    if (pending.size === 0) {
      progress.hidden = true;
      document.body.dataset.state = 'idle';
    }
  }
}

function say(text) {
  statusLine.textContent = text;
}

// The switches of the options panel, as the module takes them.
function options() {
  const chosen = { fileName: listingFile };
  const name = $('opt-name').value;
  if (name !== '') chosen.s = name;
  const autostart = $('opt-autostart').value.trim();
  if (autostart !== '') chosen.a = autostart;
  if ($('opt-case').checked) chosen.c = true;
  if ($('opt-nocheck').checked) chosen.n = true;
  if ($('opt-nowarn').checked) chosen.w = true;
  if ($('opt-labels').checked) chosen.labels = true;
  if (loadingScreen) {
    chosen.screen = { data: loadingScreen.bytes, fileName: loadingScreen.name };
    if (loadingScreen.blockName !== undefined) chosen.screen.name = loadingScreen.blockName;
  }
  // The rest as the module takes the command line's words: -X... is the
  // switch X, --name=value the long option.
  for (const word of shellWords($('opt-more').value)) {
    if (!word.startsWith('-') || word === '-' || word === '--') continue;
    let key, value;
    if (word.startsWith('--')) {
      const equals = word.indexOf('=');
      [key, value] = equals < 0 ? [word.slice(2), true] : [word.slice(2, equals), word.slice(equals + 1)];
    } else {
      [key, value] = [word[1], word.length > 2 ? word.slice(2) : true];
    }
    chosen[key] = key in chosen && key !== 'fileName' ? [].concat(chosen[key], value) : value;
  }
  return chosen;
}

function optionsKey(chosen) {
  return JSON.stringify(chosen, (key, value) => (value instanceof Uint8Array ? value.length : value));
}

// --- Messages and the gutter -------------------------------------------

function showMessages(messages) {
  messagesList.replaceChildren();
  const marks = new Map();
  for (const message of messages) {
    const item = document.createElement('li');
    item.className = message.severity;
    const where = message.line === null ? message.file
      : `Line ${message.line}` + (message.column === null ? '' : `, column ${message.column}`);
    const text = `${where}: ${message.severity}: ${message.text}`;
    if (message.line !== null) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = text;
      button.addEventListener('click', () => goTo(message.line, message.column ?? 1));
      item.append(button);
      const rank = { error: 3, warning: 2, note: 1 }[message.severity];
      if ((marks.get(message.line)?.rank ?? 0) < rank) marks.set(message.line, { rank, severity: message.severity });
    } else {
      item.textContent = text;
    }
    item.dataset.line = message.line ?? '';
    item.dataset.column = message.column ?? '';
    item.dataset.severity = message.severity;
    messagesList.append(item);
  }
  drawGutter(marks);
}

function drawGutter(marks = new Map()) {
  const count = source.value.split('\n').length;
  const width = String(count).length;
  const parts = [];
  for (let line = 1; line <= count; ++line) {
    const mark = marks.get(line);
    const number = String(line).padStart(width, ' ');
    if (mark) {
      const span = document.createElement('span');
      span.className = 'mark-' + mark.severity;
      span.title = mark.severity;
      span.textContent = number + (mark.severity === 'error' ? '✖' : '▲');
      parts.push(span, '\n');
    } else {
      parts.push(number + ' \n');
    }
  }
  gutter.replaceChildren(...parts);
  gutter.scrollTop = source.scrollTop;
}

// Puts the caret at a line and column of the listing.
function goTo(line, column) {
  const lines = source.value.split('\n');
  let offset = 0;
  for (let i = 0; i < line - 1 && i < lines.length; ++i) offset += lines[i].length + 1;
  offset += Math.min(Math.max(column - 1, 0), (lines[line - 1] ?? '').length);
  source.focus();
  source.setSelectionRange(offset, offset);
  const lineHeight = parseFloat(getComputedStyle(source).lineHeight) || 20;
  source.scrollTop = Math.max(0, (line - 3) * lineHeight);
}

// --- The Spectrum's view --------------------------------------------------

function listingScale() {
  const room = canvas.parentElement.clientWidth || 256;
  return Math.max(1, Math.min(3, Math.floor(room / 256)));
}

function showProgram(tape, messages) {
  const program = tape ? tapProgram(tape) : null;
  if (!program || !font) return false;
  lastDrawn = { tape, messages };
  const opense = $('layout').value === 'opense' && openseKeywords !== null;
  const with128 = !opense && messages.some((m) => m.text.includes('128K mode'));
  const keywords = opense
    ? Array.from({ length: 256 }, (_, code) => (code >= 0xa5 ? openseKeywords[code - 0xa5] : null))
    : info.keywords;
  const rows = listingRows(program, keywords, { with128, numberWidth: opense ? 5 : 4, maxRows: MAX_LISTED_ROWS + 1 });
  const shown = rows.slice(0, MAX_LISTED_ROWS);
  // At least the 22 rows of the screen above the editor, as LIST shows a
  // short program on a cleared screen.
  const blank = Array.from({ length: 32 }, () => ({ code: 32, ink: 0, paper: 7, bright: 0, flash: 0, inverse: 0 }));
  while (shown.length < SCREEN_ROWS) shown.push(blank);
  paint(canvas, drawRows(shown, font));
  canvas.style.width = 256 * listingScale() + 'px';
  listingNote.textContent = rows.length > MAX_LISTED_ROWS
    ? `The first ${MAX_LISTED_ROWS} rows of the listing.` : '';
  $('listing-text').textContent = rowsText(shown).replace(/[ \n]+$/, '');
  canvas.dataset.rows = String(shown.length);
  canvas.dataset.layout = opense ? 'opense' : 'sinclair';
  return true;
}

function showScreen(container, name, bytes) {
  const figure = document.createElement('figure');
  const picture = document.createElement('canvas');
  picture.className = 'screen';
  picture.setAttribute('role', 'img');
  picture.setAttribute('aria-label', `The screen ${name}`);
  paint(picture, drawScreen(bytes));
  picture.style.width = 256 * listingScale() + 'px';
  const caption = document.createElement('figcaption');
  caption.textContent = name;
  figure.append(picture, caption);
  container.append(figure);
}

function showScreens(list) {
  const container = $('screens');
  container.replaceChildren();
  if (list.length === 0) return;
  const heading = document.createElement('h3');
  heading.textContent = list.length === 1 ? 'Screen' : 'Screens';
  container.append(heading);
  for (const { name, bytes } of list) showScreen(container, name, bytes);
}

// --- Conversion as the listing is typed --------------------------------

let typingTimer = null;
let converting = false;
let again = false;

function scheduleConversion() {
  document.body.dataset.current = 'false';
  clearTimeout(typingTimer);
  typingTimer = setTimeout(() => {
    typingTimer = null;
    convertNow();
  }, 120);
}

async function convertNow({ keepStatus = false } = {}) {
  if (converting) {
    again = true;
    return;
  }
  converting = true;
  document.body.dataset.current = 'false';
  const text = source.value, chosen = options();
  try {
    const input = listingInput();
    const result = await job('convert', input, chosen, 'Converting…');
    lastTape = result.exitStatus === 0 && result.tape
      ? { key: optionsKey({ input: inputKey(input), chosen }), tape: result.tape, fileName: result.fileName } : null;
    showMessages(imageMessages.concat(result.messages));
    const drawn = result.exitStatus === 0 && showProgram(result.tape, result.messages);
    canvas.classList.toggle('stale', !drawn);
    if (!drawn) listingNote.textContent = 'The last listing that converted; this one has errors.';
    const errors = result.messages.filter((m) => m.severity === 'error').length;
    if (!keepStatus) {
      say(result.exitStatus === 0
        ? `Converted: ${result.tape.length} bytes of tape.`
        : `Not converted: ${errors || 'an'} error${errors === 1 ? '' : 's'}.`);
    }
    conversions += 1;
    document.body.dataset.conversions = String(conversions);
  } catch (failure) {
    say('The conversion stopped: ' + failure.message);
  } finally {
    converting = false;
    // What scripts wait for: the page shows the conversion of what the
    // listing and the options hold now.
    document.body.dataset.current = String(!again && typingTimer === null && text === source.value &&
      optionsKey(chosen) === optionsKey(options()));
    if (again) {
      again = false;
      convertNow({ keepStatus });
    }
  }
}

// --- Downloads --------------------------------------------------------------

function saveBytes(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function inputKey(input) {
  return typeof input === 'string' ? input : 'raw:' + (rawListing ? rawListing.text : '');
}

// The live conversion's tape, for a TAP download that needs no new one.
let lastTape = null;  // { key, tape, fileName }

async function download(format) {
  const chosen = options();
  if (format !== 'tap') chosen.format = format;
  const key = optionsKey({ input: inputKey(listingInput()), chosen });
  if (lastTape && lastTape.key === key) {
    // Saved within the click itself, which browsers trust more than a
    // download that comes after waiting for the worker.
    saveBytes(lastTape.tape, lastTape.fileName);
    say(`Saved ${lastTape.fileName} (${lastTape.tape.length} bytes).`);
    return;
  }
  try {
    const result = await job('convert', listingInput(), chosen, 'Converting…');
    if (result.exitStatus !== 0 || !result.tape) {
      showMessages(result.messages);
      say(`No ${FORMAT_TITLES[format] ?? format}: the listing has errors.`);
      return;
    }
    saveBytes(result.tape, result.fileName);
    say(`Saved ${result.fileName} (${result.tape.length} bytes).`);
  } catch (failure) {
    say('The conversion stopped: ' + failure.message);
  }
}

function showDownloads(formats) {
  const box = $('downloads');
  box.replaceChildren(...formats.map((format) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.format = format;
    button.textContent = `${format.toUpperCase()}`;
    button.title = FORMAT_TITLES[format] ?? format;
    button.setAttribute('aria-label', `Download as ${FORMAT_TITLES[format] ?? format}`);
    button.addEventListener('click', () => download(format));
    return button;
  }));
}

// --- Files opened or dropped -----------------------------------------------

function looksLikeText(head, size) {
  if (size > MAX_TEXT_BYTES || head.includes(0)) return false;
  // A head cut from a longer file may end inside a character.
  const checked = size > head.length ? head.subarray(0, Math.max(0, head.length - 3)) : head;
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(checked);
    return true;
  } catch {
    return false;
  }
}

// The words of a switch line as a shell reads them: -a10 -s'MY GAME'.
function shellWords(text) {
  const words = [];
  let word = null;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === ' ') {
      if (word !== null) words.push(word);
      word = null;
    } else if (c === "'") {
      const end = text.indexOf("'", i + 1);
      word = (word ?? '') + text.slice(i + 1, end < 0 ? text.length : end);
      i = end < 0 ? text.length : end;
    } else if (c === '\\' && i + 1 < text.length) {
      word = (word ?? '') + text[++i];
    } else {
      word = (word ?? '') + c;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

function applySwitches(switches) {
  $('opt-name').value = '';
  $('opt-autostart').value = '';
  $('opt-nocheck').checked = false;
  $('opt-labels').checked = false;
  const rest = [];
  for (const word of shellWords(switches).filter((w) => w.startsWith('-'))) {
    if (word.startsWith('-s')) $('opt-name').value = word.slice(2);
    else if (word.startsWith('-a')) $('opt-autostart').value = word.slice(2);
    else if (word.startsWith('--autostart=')) $('opt-autostart').value = word.slice(12);
    else if (word === '-n') $('opt-nocheck').checked = true;
    else if (word === '--labels') $('opt-labels').checked = true;
    else rest.push(/^[\w@=,.:+-]+$/.test(word) ? word : `'${word.replace(/'/g, "'\\''")}'`);
  }
  $('opt-more').value = rest.join(' ');
}

// The listing's text as the conversion takes it: the file's own bytes while
// the editor shows a file that is no UTF-8 text unchanged.
let rawListing = null;  // { bytes, text }
function listingInput() {
  return rawListing && rawListing.text === source.value ? rawListing.bytes : source.value;
}

function sizeText(bytes) {
  if (bytes < 10000) return `${bytes} bytes`;
  if (bytes < 10e6) return `${Math.round(bytes / 1000)} kB`;
  return `${Math.round(bytes / 1e6)} MB`;
}

async function takeFile(file) {
  say(`Reading ${file.name}…`);
  let head;
  try {
    head = new Uint8Array(await file.slice(0, 65536).arrayBuffer());
  } catch (failure) {
    say(`${file.name}: cannot be read (${failure.message}).`);
    return;
  }
  $('program-chooser').hidden = true;
  if (looksLikeText(head, file.size)) {
    imageMessages = [];
    rawListing = null;
    listingFile = file.name;
    source.value = await file.text();
    say(`Opened ${file.name}.`);
    convertNow({ keepStatus: true });
    return;
  }
  let result;
  try {
    result = await job('list', file, { fileName: file.name, blocks: true },
                       `Listing ${file.name} (${sizeText(file.size)})…`);
  } catch (failure) {
    say(`${file.name}: not listed (${failure.message}).`);
    return;
  }
  // WebAssembly memory never shrinks: a worker that has held a large file
  // gives way to a fresh one.
  if (file.size > LARGE_FILE_BYTES) restartWorker();
  if ((result.exitStatus === 1 || result.listing === '') && file.size <= MAX_TEXT_BYTES && !head.includes(0)) {
    // No image, and text but for bytes that are no UTF-8: a listing saved
    // in another character set. Its bytes go to the conversion as they
    // stand, which names the characters a Spectrum listing cannot hold.
    const bytes = new Uint8Array(await file.arrayBuffer());
    rawListing = { bytes, text: new TextDecoder('windows-1252').decode(bytes).replace(/\r\n?/g, '\n') };
    imageMessages = [];
    listingFile = file.name;
    source.value = rawListing.text;
    say(`${file.name} is no UTF-8 text: shown as Latin-1, converted as its bytes stand.`);
    await convertNow({ keepStatus: true });
    return;
  }
  if (result.exitStatus === 1 || result.listing === '') {
    showMessages(result.messages);
    const reason = result.messages.find((m) => m.severity === 'error');
    say(`${file.name} (${sizeText(file.size)}): no listing. ${reason ? reason.text : ''}`.trim());
    return;
  }
  listingFile = file.name.replace(/\.[^./]*$/, '') + '.bas';
  rawListing = null;
  imageMessages = result.messages;
  source.value = result.listing;
  applySwitches(result.switches);
  const screens = Object.entries(result.files)
    .filter(([, bytes]) => bytes.length === SCREEN_BYTES)
    .map(([name, bytes]) => ({ name: name.replace(/^blocks\//, ''), bytes }));
  showScreens(screens);
  // The lister's command for the whole tape names the block files it wrote
  // here: a loading screen among them becomes the page's, so the download
  // rebuilds the tape; the command itself is for a shell, not this page.
  loadingScreen = null;
  $('clear-screen').hidden = true;
  const rebuild = result.messages.find((m) => m.severity === 'note' && /^tambrix .* blocks\//.test(m.text));
  if (rebuild) {
    imageMessages = imageMessages.filter((m) => m !== rebuild);
    const screen = shellWords(rebuild.text).map((w) => /^--screen=(blocks\/[^:]+)(?::(.*))?$/.exec(w)).find(Boolean);
    if (screen && result.files[screen[1]]) {
      loadingScreen = { name: screen[1].slice(7), bytes: result.files[screen[1]], blockName: screen[2] };
      $('clear-screen').hidden = false;
    }
  }
  let count = result.programs.length;
  // A tape of several programs: each listed on its own, to choose from.
  const chooser = $('program-choice');
  chooser.replaceChildren();
  $('program-chooser').hidden = true;
  const split = await job('list', file, { fileName: file.name, split: true }, `Listing ${file.name}…`).catch(() => null);
  if (split && split.programs.length > 1) {
    const names = Object.keys(split.files).sort((a, b) => programNumber(a) - programNumber(b));
    split.programs.forEach((program, i) => {
      const choice = document.createElement('option');
      choice.value = String(i);
      choice.textContent = `${i + 1}: ${program.name.trimEnd() || '(no name)'}`;
      choice.dataset.listing = new TextDecoder().decode(split.files[names[i]] ?? new Uint8Array(0));
      choice.dataset.switches = program.switches;
      chooser.append(choice);
    });
    $('program-chooser').hidden = false;
    count = split.programs.length;
    source.value = chooser.options[0].dataset.listing;
  }
  say(`Listed ${count} program${count === 1 ? '' : 's'} of ${file.name}` +
      (result.switches ? `: tambrix ${result.switches}` : '') +
      (result.exitStatus === 3 ? ' (not everything comes back the same)' : '') + '.');
  await convertNow({ keepStatus: true });
}

async function takeScreen(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length !== SCREEN_BYTES) {
    say(`${file.name}: a loading screen has ${SCREEN_BYTES} bytes, this file ${bytes.length}.`);
    $('opt-screen').value = '';
    return;
  }
  loadingScreen = { name: file.name, bytes };
  $('clear-screen').hidden = false;
  showScreens([{ name: `Loading screen: ${file.name}`, bytes }]);
  convertNow();
}

// --split names its files BASE-N-NAME.bas.
function programNumber(name) {
  const match = /-(\d+)-[^/]*$/.exec(name);
  return match ? Number(match[1]) : 0;
}

// --- Wiring -----------------------------------------------------------------

source.addEventListener('input', () => {
  imageMessages = [];
  drawGutter();
  scheduleConversion();
});
source.addEventListener('scroll', () => { gutter.scrollTop = source.scrollTop; });
for (const id of ['opt-name', 'opt-autostart', 'opt-case', 'opt-nocheck', 'opt-nowarn', 'opt-labels', 'opt-more']) {
  $(id).addEventListener('input', scheduleConversion);
}
$('opt-screen').addEventListener('change', (event) => {
  if (event.target.files[0]) takeScreen(event.target.files[0]);
});
$('program-choice').addEventListener('change', (event) => {
  const choice = event.target.selectedOptions[0];
  if (!choice) return;
  source.value = choice.dataset.listing;
  applySwitches(choice.dataset.switches);
  imageMessages = [];
  drawGutter();
  convertNow();
});
$('layout').addEventListener('change', () => {
  if (lastDrawn) showProgram(lastDrawn.tape, lastDrawn.messages);
});
$('clear-screen').addEventListener('click', () => {
  loadingScreen = null;
  $('opt-screen').value = '';
  $('clear-screen').hidden = true;
  showScreens([]);
  convertNow();
});
$('open-file').addEventListener('change', (event) => {
  if (event.target.files[0]) takeFile(event.target.files[0]);
  event.target.value = '';
});
$('stop').addEventListener('click', () => {
  restartWorker();
  progress.hidden = true;
  document.body.dataset.state = 'idle';
  say('Stopped.');
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dropping');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  const file = event.dataTransfer.files[0];
  if (file) takeFile(file);
  else if (event.dataTransfer.getData('text/plain')) {
    source.value = event.dataTransfer.getData('text/plain');
    drawGutter();
    convertNow();
  }
});
window.addEventListener('resize', () => {
  const scale = 256 * listingScale() + 'px';
  for (const picture of document.querySelectorAll('#listing-canvas, canvas.screen')) picture.style.width = scale;
});

// The service worker keeps the page's files for use without a network;
// where the page is served so that it may have none (plain HTTP from
// elsewhere than this machine), the page works as long as it stays open.
function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register(new URL('./sw.js', import.meta.url))
    .then(() => navigator.serviceWorker.ready)
    .then(() => { document.body.dataset.offline = 'ready'; })
    .catch(() => { document.body.dataset.offline = 'unavailable'; });
}

async function start() {
  document.body.dataset.state = 'busy';
  drawGutter();
  const fontLoad = Promise.all([
    fetch(new URL('./opense-font.bin', import.meta.url))
      .then((response) => response.arrayBuffer()).then((buffer) => { font = new Uint8Array(buffer); }),
    fetch(new URL('./opense-tokens.json', import.meta.url))
      .then((response) => response.json()).then((names) => { openseKeywords = names; }),
  ]);
  try {
    const [ready] = await Promise.all([startWorker(), fontLoad]);
    $('version').textContent = ready.version;
    showDownloads(ready.formats);
    await convertNow();
    document.body.dataset.ready = 'true';
    window.tambrixReadyAt = performance.now();
    keepOffline();
    // For scripts that drive the page (its benchmark): the worker's jobs.
    window.tambrix = {
      convert: (text, chosen) => job('convert', text, chosen, 'Converting…'),
      list: (bytes, chosen) => job('list', bytes, chosen, 'Listing…'),
    };
  } catch (failure) {
    say('TAMBRIX could not start: ' + failure.message);
  }
}

start();
