// The page's conversions, off its main thread: a long one never stops the
// page from taking keys, and the page can end this worker to stop it.
import { convert, list, keywords, version } from './tambrix.mjs';

// Every format the page offers; the build's core says which it writes.
const CANDIDATE_FORMATS = ['tap', 'tzx', 'wav', 'plus3dos', 'raw', 'dsk', 'trd', 'scl', 'mdr'];

function writtenFormats() {
  return CANDIDATE_FORMATS.filter((format) => {
    const options = format === 'tap' ? {} : { format };
    const result = convert('10 REM\n', { ...options, q: true });
    return result.exitStatus === 0 && result.tape !== null;
  });
}

const formats = writtenFormats();

function transferables(value, found = new Set()) {
  if (value instanceof Uint8Array) found.add(value.buffer);
  else if (value && typeof value === 'object') for (const v of Object.values(value)) transferables(v, found);
  return found;
}

self.onmessage = async (event) => {
  const { id, kind, options } = event.data;
  let { input } = event.data;
  let result;
  try {
    // A dropped file is read here, whatever its size, not on the page.
    if (input instanceof Blob) input = new Uint8Array(await input.arrayBuffer());
    if (kind === 'convert') result = convert(input, options);
    else if (kind === 'list') result = list(input, options);
    else throw new Error('no such job: ' + kind);
  } catch (failure) {
    self.postMessage({ id, error: String(failure && failure.message || failure) });
    return;
  }
  self.postMessage({ id, result }, [...transferables(result)]);
};

self.postMessage({ ready: true, version, formats, keywords: [...keywords] });
