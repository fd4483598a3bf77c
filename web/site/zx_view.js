// What a Spectrum shows: a program listed as LIST lists it, and a screen of
// 6912 bytes, drawn into canvases with the ROM's character set.

// The 48K's colours: normal, then bright.
export const PALETTE = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xd7], [0xd7, 0x00, 0x00], [0xd7, 0x00, 0xd7],
  [0x00, 0xd7, 0x00], [0x00, 0xd7, 0xd7], [0xd7, 0xd7, 0x00], [0xd7, 0xd7, 0xd7],
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xff], [0xff, 0x00, 0x00], [0xff, 0x00, 0xff],
  [0x00, 0xff, 0x00], [0x00, 0xff, 0xff], [0xff, 0xff, 0x00], [0xff, 0xff, 0xff],
];

// The blocks of a TAP image: { flag, data } with the checksum left off.
export function tapBlocks(bytes) {
  const blocks = [];
  for (let at = 0; at + 2 <= bytes.length;) {
    const length = bytes[at] | (bytes[at + 1] << 8);
    if (length < 2 || at + 2 + length > bytes.length) break;
    blocks.push({ flag: bytes[at + 2], data: bytes.subarray(at + 3, at + 1 + length) });
    at += 2 + length;
  }
  return blocks;
}

// The first program of a TAP image, up to its variables: null if none.
export function tapProgram(bytes) {
  const blocks = tapBlocks(bytes);
  for (let i = 0; i + 1 < blocks.length; ++i) {
    const header = blocks[i];
    if (header.flag !== 0 || header.data.length !== 17 || header.data[0] !== 0) continue;
    const data = blocks[i + 1];
    if (data.flag !== 0xff) continue;
    const programLength = header.data[15] | (header.data[16] << 8);
    return data.data.subarray(0, Math.min(programLength, data.data.length));
  }
  return null;
}

// One character cell: the code drawn (32 to 127 from the character set, 128
// to 143 a block graphic, 144 on a user-defined graphic) and its colours.
function cell(code, attributes) {
  return { code, ...attributes };
}

const PLAIN = { ink: 0, paper: 7, bright: 0, flash: 0, inverse: 0 };

// The rows of 32 cells that LIST prints for the program's lines, as the ROM
// lays them out: the line number right-aligned (in four columns on the
// Sinclair ROM, five on OpenSE BASIC), numbers without their hidden forms,
// the colour codes applied to what follows them in the line, and keywords
// spelt out with the ROM's spaces: one behind a keyword that ends in a
// letter or '$' (but RND, INKEY$ and PI), and one before each keyword from
// OR on that starts with a letter, unless a space was printed just before.
// keywords: the name of each code A5h to FFh (or from A3h: with128 lists
// A3h and A4h as SPECTRUM and PLAY, otherwise they are the graphics T and
// U); numberWidth: 4 or 5. maxRows bounds the work on a long program.
export function listingRows(program, keywords, { with128 = false, numberWidth = 4, maxRows = Infinity } = {}) {
  const rows = [];
  let row = [];
  const put = (code, attributes) => {
    row.push(cell(code, attributes));
    if (row.length === 32) {
      rows.push(row);
      row = [];
    }
  };
  for (let at = 0; at + 4 <= program.length && rows.length < maxRows;) {
    const number = (program[at] << 8) | program[at + 1];
    const length = program[at + 2] | (program[at + 3] << 8);
    const body = program.subarray(at + 4, Math.min(program.length, at + 4 + length));
    at += 4 + length;
    let attributes = { ...PLAIN };
    for (const c of String(number).padStart(numberWidth, ' ')) put(c.charCodeAt(0), attributes);
    // Whether the last thing printed was a space: a keyword then prints
    // no leading space of its own.
    let afterSpace = false;
    for (let i = 0; i < body.length; ++i) {
      const code = body[i];
      if (code === 0x0d) break;
      if (code === 0x0e) {
        i += 5;
        continue;
      }
      if (code >= 16 && code <= 21) {
        const value = body[++i] ?? 0;
        attributes = { ...attributes };
        if (code === 16 && value < 8) attributes.ink = value;
        if (code === 17 && value < 8) attributes.paper = value;
        if (code === 18 && value < 2) attributes.flash = value;
        if (code === 19 && value < 2) attributes.bright = value;
        if (code === 20 && value < 2) attributes.inverse = value;
        continue;
      }
      if (code === 22 || code === 23) {
        // AT and TAB would move the print position; a listing keeps its
        // place.
        i += 2;
        continue;
      }
      if (code === 6) {
        do put(32, attributes); while (row.length % 16 !== 0);
        afterSpace = true;
        continue;
      }
      const keyword = code >= 0xa3 && (code >= 0xa5 || with128) ? keywords[code] : null;
      if (keyword) {
        const first = keyword.charCodeAt(0);
        if (!afterSpace && code >= 0xc5 && first >= 0x41 && first <= 0x5a) put(32, attributes);
        for (const c of keyword) put(c.charCodeAt(0), attributes);
        const last = keyword[keyword.length - 1];
        afterSpace = false;
        if ((last === '$' || (last >= 'A' && last <= 'Z')) && code >= 0xa8) {
          put(32, attributes);
          afterSpace = true;
        }
        continue;
      }
      if (code < 32) {
        put(0x3f, attributes);
      } else {
        put(code, attributes);
      }
      afterSpace = code === 32;
    }
    if (row.length > 0) {
      while (row.length > 0) put(32, PLAIN);
    }
  }
  return rows.slice(0, maxRows);
}

// The rows as text: the Spectrum's own characters as Unicode (the pound,
// the arrow, the copyright sign and the block graphics), user-defined
// graphics as the letters they start as.
const BLOCKS = ' ▝▘▀▗▐▚▜▖▞▌▛▄▟▙█';
export function rowsText(rows) {
  return rows.map((cells) => cells.map(({ code }) => {
    if (code === 0x5e) return '↑';
    if (code === 0x60) return '£';
    if (code === 0x7f) return '©';
    if (code >= 128 && code < 144) return BLOCKS[code - 128];
    if (code >= 144 && code < 165) return String.fromCharCode(0x41 + code - 144);
    return String.fromCharCode(code);
  }).join('')).join('\n');
}

// The eight rows of pixels of a cell's code, top first.
function glyph(code, font) {
  if (code >= 32 && code < 128) return font.subarray((code - 32) * 8, (code - 32) * 8 + 8);
  if (code >= 128 && code < 144) {
    // Bit 0 the top right quarter, 1 top left, 2 bottom right, 3 bottom left.
    const bits = code - 128;
    const top = (bits & 2 ? 0xf0 : 0) | (bits & 1 ? 0x0f : 0);
    const bottom = (bits & 8 ? 0xf0 : 0) | (bits & 4 ? 0x0f : 0);
    return Uint8Array.of(top, top, top, top, bottom, bottom, bottom, bottom);
  }
  if (code >= 144 && code < 165) {
    // The user-defined graphics start as copies of the letters A to U.
    return glyph(0x41 + code - 144, font);
  }
  return glyph(0x3f, font);
}

// Pixels of rows of cells, 256 wide, as RGBA.
export function drawRows(rows, font) {
  const width = 256, height = rows.length * 8;
  const pixels = new Uint8ClampedArray(width * Math.max(height, 1) * 4);
  rows.forEach((cells, r) => {
    cells.forEach((c, column) => {
      const shape = glyph(c.code, font);
      const ink = PALETTE[c.ink + 8 * c.bright], paper = PALETTE[c.paper + 8 * c.bright];
      for (let y = 0; y < 8; ++y) {
        for (let x = 0; x < 8; ++x) {
          const set = ((shape[y] >> (7 - x)) & 1) !== c.inverse;
          const colour = set ? ink : paper;
          const at = ((r * 8 + y) * width + column * 8 + x) * 4;
          pixels[at] = colour[0];
          pixels[at + 1] = colour[1];
          pixels[at + 2] = colour[2];
          pixels[at + 3] = 255;
        }
      }
    });
  });
  return { width, height, pixels };
}

// Pixels of a screen of 6912 bytes (bitmap in the Spectrum's order, then
// attributes), 256 by 192, as RGBA; flashing cells as they first show.
export function drawScreen(screen) {
  const width = 256, height = 192;
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const line = ((y & 0xc0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2);
    for (let column = 0; column < 32; ++column) {
      const bits = screen[line + column];
      const attribute = screen[6144 + (y >> 3) * 32 + column];
      const bright = (attribute >> 6) & 1;
      const ink = PALETTE[(attribute & 7) + 8 * bright];
      const paper = PALETTE[((attribute >> 3) & 7) + 8 * bright];
      for (let x = 0; x < 8; ++x) {
        const colour = (bits >> (7 - x)) & 1 ? ink : paper;
        const at = (y * width + column * 8 + x) * 4;
        pixels[at] = colour[0];
        pixels[at + 1] = colour[1];
        pixels[at + 2] = colour[2];
        pixels[at + 3] = 255;
      }
    }
  }
  return { width, height, pixels };
}

// Puts pixels into a canvas of their size.
export function paint(canvas, { width, height, pixels }) {
  canvas.width = width;
  canvas.height = Math.max(height, 1);
  const context = canvas.getContext('2d');
  if (height > 0) context.putImageData(new ImageData(pixels, width, height), 0, 0);
}
