// Types of the TAMBRIX module (tambrix.mjs).

/** One message as --diagnostics=gnu prints it: FILE:LINE:COLUMN: SEVERITY: TEXT. */
export interface Message {
  /** The file it is about: the listing's fileName, a block file, or "tambrix" for the command line. */
  file: string;
  /** The text line (from 1), or null for a message about the whole file. */
  line: number | null;
  /** The column (from 1), or null. */
  column: number | null;
  severity: 'error' | 'warning' | 'note';
  text: string;
  /** For an error at a column: the text line it is about. */
  sourceLine?: string;
}

/** Bytes handed to a file option, with what the option's value adds to the file's name. */
export interface FileOption {
  data: Uint8Array | ArrayBuffer | string;
  /** The file's name, from which the block's name may come; default "block-N.bin". */
  fileName?: string;
  /** --code's loading address: FILE@ADDRESS. */
  address?: number;
  /** The block's name on the tape: FILE:NAME. */
  name?: string;
}

type OptionValue = boolean | number | string | Uint8Array | ArrayBuffer | FileOption |
  Array<boolean | number | string | Uint8Array | ArrayBuffer | FileOption> | null | undefined;

/**
 * The command line's switches and long options. A one-letter key is a switch
 * (`a: 10` is -a10, `q: true` is -q), any other a long option (`format: 'tzx'`
 * is --format=tzx, `checkLoader: true` is --check-loader). true gives the
 * option alone; false, null and undefined leave it out; an array repeats it.
 * Bytes or a FileOption give a file the option names.
 */
export interface ConvertOptions {
  /** The listing's name in messages and the stem of the output's; default "program.bas". */
  fileName?: string;
  q?: boolean; w?: boolean; c?: boolean; n?: boolean;
  /** Autostart line, or "@label" with labels. */
  a?: number | string;
  /** The program's name in the tape header, at most 10 characters. */
  s?: string;
  labels?: boolean | string;
  autostart?: number | string;
  /** The medium: tap (the default), or another format this build writes. */
  format?: string;
  code?: FileOption | FileOption[];
  screen?: Uint8Array | FileOption | Array<Uint8Array | FileOption>;
  headerless?: Uint8Array | FileOption | Array<Uint8Array | FileOption>;
  block?: Uint8Array | FileOption | Array<Uint8Array | FileOption>;
  /** An existing image to add this run's blocks to (--append). */
  append?: Uint8Array | ArrayBuffer;
  checkLoader?: boolean;
  [option: string]: OptionValue;
}

export interface ConvertResult {
  /** The output file's bytes, or null when the run wrote none. */
  tape: Uint8Array | null;
  /** The output's name, derived from fileName as the command line derives it ("program.tap"). */
  fileName: string | null;
  messages: Message[];
  /** The command line's exit status: 0 converted, 1 an error. */
  exitStatus: number;
  /** What the run printed on standard output. */
  output: string;
  /** What the run printed on standard error: the messages in the gnu form. */
  diagnostics: string;
}

export interface ListOptions {
  /** The input's name in messages; default "tape.tap". The content decides the format. */
  fileName?: string;
  q?: boolean; w?: boolean;
  utf8?: boolean;
  labels?: boolean;
  renumber?: boolean;
  split?: boolean;
  /** --blocks: the other blocks as files (returned in files) and the rebuilding command. */
  blocks?: boolean | string;
  [option: string]: OptionValue;
}

export interface ProgramInfo {
  /** The name in its header, as the lister shows it. */
  name: string;
  /** The tambrix switches that rebuild it, "-a10 -sNAME". */
  switches: string;
}

export interface ListResult {
  /** Every program's listing, as tambrix-list prints it. */
  listing: string;
  /** The switches that rebuild the first program. */
  switches: string;
  programs: ProgramInfo[];
  messages: Message[];
  /** 0 listed exactly, 3 listed with something that cannot come back the same, 1 a failure. */
  exitStatus: number;
  /** Files the run wrote (--split, --blocks), by name. */
  files: Record<string, Uint8Array>;
  diagnostics: string;
}

/** Converts a listing (text, or its bytes exactly as a file holds them). */
export function convert(text: string | Uint8Array | ArrayBuffer, options?: ConvertOptions): ConvertResult;

/** Lists the BASIC programs of a tape, snapshot, disk or cartridge image. */
export function list(bytes: Uint8Array | ArrayBuffer, options?: ListOptions): ListResult;

/** The keyword of each code A3h to FFh, as a Spectrum lists it; null for other codes. */
export const keywords: ReadonlyArray<string | null>;

/** The version of TAMBRIX, e.g. "2.2". */
export const version: string;
