// Compiled by check_package.sh against the packed package's types: what a
// TypeScript user writes must type-check.
import { convert, list, keywords, version, type Message, type ConvertResult } from 'tambrix';

const result: ConvertResult = convert('10 PRINT 1\n', { a: 10, s: 'DEMO', format: 'tap', checkLoader: true });
const tape: Uint8Array | null = result.tape;
const first: Message | undefined = result.messages[0];
const where: string = first ? `${first.file}:${first.line ?? 0}:${first.column ?? 0}: ${first.severity}` : '';
const withCode = convert(new Uint8Array([0x31]), { code: { data: new Uint8Array(1), address: 32768, name: 'x' } });
const listed = list(tape ?? new Uint8Array(0), { utf8: true, blocks: true });
const text: string = listed.listing + listed.switches + listed.programs.map((p) => p.name).join();
const status: number = listed.exitStatus + withCode.exitStatus;
const print: string | null = keywords[0xf5];
export const all = [where, text, status, print, version.length];
