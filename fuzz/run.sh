#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address + undefined sanitizers) and
# fuzzes each for a bounded time: the converter for SECONDS, the lister for
# half of that; three quarters of each on inputs of up to 8 KiB, a quarter
# on long inputs (listings of label mode as long as they may be, tapes of
# full-size blocks, disk images and recordings), where deep nesting lives.
#
# The converter takes listings: its first three bytes pick the switches,
# long options and medium (see convert_fuzzer.cc), and block files and a tape to append
# to may come before the listing. The lister takes TAP images behind one
# byte that picks its options (see list_fuzzer.cc). The language server
# takes framed messages and edit sequences (lsp_fuzzer.cc), as long as the
# lister.
# Seeds: the project's listings with several option bytes each, their
# tapes likewise, and long ones made here. Exit status non-zero on any
# crash, leak or slow input; the inputs are kept under $out/artifacts.
#
#     fuzz/run.sh [SECONDS]      (default 90; FUZZ_DIR sets the work folder,
#                                 FUZZ_BUILD_ONLY=1 builds and seeds only)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
out=${FUZZ_DIR:-build-fuzz}
tambrix=${TAMBRIX:-build/tambrix}
mkdir -p "$out/convert-corpus" "$out/list-corpus" "$out/convert-long-corpus" \
  "$out/list-long-corpus" "$out/artifacts"
mapfile -t sources < <(find src -name '*.cc' ! -name main.cc ! -path 'src/lsp/*' | sort)
for target in convert list; do
  clang++ -std=c++20 -O1 -g -ffp-contract=off -fno-exceptions -Isrc -Ifuzz \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    "${sources[@]}" "fuzz/${target}_fuzzer.cc" -lz -o "$out/${target}_fuzzer"
done
# The language server: its front end is built with exceptions.
mkdir -p "$out/lsp-corpus"
clang++ -std=c++20 -O1 -g -ffp-contract=off -Isrc -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=all "${sources[@]}" $(find src/lsp -name '*.cc' ! -name main.cc | sort) \
  fuzz/lsp_fuzzer.cc -lz -o "$out/lsp_fuzzer"
python3 fuzz/lsp_seeds.py "$out/lsp-corpus"

i=0
while IFS= read -r -d '' listing; do
  # Switches, long options, medium (see convert_fuzzer.cc); the media for
  # the project's own listings only, which are few.
  variants=(000000 090000 040000 1e0000 000100 080100 000200 014200 081200)
  case $listing in
    examples/*|tests/*) variants+=(010001 010003 010014 010007 010029 010004 018000) ;;
  esac
  for v in "${variants[@]}"; do
    { printf "\\x${v:0:2}\\x${v:2:2}\\x${v:4:2}"; head -c 8000 "$listing"; } \
      > "$out/convert-corpus/seed-$i-$v"
  done
  if [ -x "$tambrix" ]; then
    "$tambrix" -q -n "$listing" "$out/seed.tap" >/dev/null 2>&1 || true
    if [ -s "$out/seed.tap" ]; then
      # Plain, --utf8, --labels, --utf8 --labels, --renumber, --utf8
      # --renumber, messages on, gnu messages, --split, --blocks.
      for opt in 00 01 02 03 04 05 20 30 08 40; do
        { printf "\\x$opt"; cat "$out/seed.tap"; } > "$out/list-corpus/seed-$i-$opt"
      done
    fi
    rm -f "$out/seed.tap"
  fi
  i=$((i + 1))
done < <(find examples tests ../shared/examples -name '*.bas' -print0 2>/dev/null)
# Whole tapes: a loader with a screen of 6912 bytes (padded from 3), a CODE
# file at 32768 and a headerless block, checked against each other; the
# same appended to a tape of one block.
loader='10 CLEAR 32767: LOAD "" SCREEN$: LOAD "" CODE: RANDOMIZE USR 32768\n'
printf "\x00\x18\x00\x03\x01\x00\x40\x01\x03\x00abc\x00\x00\x80\x40\x01\x00\xc9\x02\x00\x00\x00\x02\x00xy$loader" \
  > "$out/convert-corpus/seed-whole"
printf "\x00\x14\x00\x05\x00\x03\x00\xff\x01\xfe\x01\x00\x00\x80\x00\x01\x00\xc9$loader" \
  > "$out/convert-corpus/seed-append"
# The whole tape onto every other medium (options bit 7: a medium byte
# follows, its low bits the --format, 0x10 --boot).
for m in 01 02 03 04 05 06 07 08 15 18; do
  printf "\x00\x98\x$m\x03\x01\x00\x40\x01\x03\x00abc\x00\x00\x80\x40\x01\x00\xc9\x02\x00\x00\x00\x02\x00xy$loader" \
    > "$out/convert-corpus/seed-whole-medium-$m"
done
if [ -x "$tambrix" ]; then
  printf '\xc9' > "$out/code.bin"
  printf "$loader" > "$out/loader.bas"
  "$tambrix" -q "$out/loader.bas" "$out/seed.tap" --code="$out/code.bin@32768" \
    --headerless="$out/code.bin" --block="$out/code.bin" >/dev/null 2>&1 || true
  for opt in 00 40 43; do
    { printf "\\x$opt"; cat "$out/seed.tap"; } > "$out/list-corpus/seed-whole-$opt"
  done
  # Characters that --utf8 writes as UTF-8 in front of the line numbers
  # that --labels and --renumber replace: the two rewrite the same text.
  printf '10 PRINT "{(C)}`{+8}{-1}{-2}": GO TO 10: PRINT "abc"\n20 REM `{(C)}\n30 GO SUB 20: RESTORE 10: RUN 30\n40 PRINT "{(C)}": GO TO 40\n' \
    > "$out/utf8.bas"
  "$tambrix" -q "$out/utf8.bas" "$out/seed.tap" >/dev/null 2>&1 || true
  for opt in 00 01 02 03 04 05 07; do
    { printf "\\x$opt"; cat "$out/seed.tap"; } > "$out/list-corpus/seed-utf8-$opt"
  done
  rm -f "$out/seed.tap"
  # The same program on every other medium the lister reads; the disks and
  # recordings are long inputs.
  mkdir -p "$out/media"
  for format in tzx plus3dos raw scl wav dsk trd mdr; do
    rm -f "$out"/media/*
    "$tambrix" -q --format=$format --wav-rate=11025 "$out/utf8.bas" "$out/media/prog" \
      >/dev/null 2>&1 || true
    for file in "$out"/media/*; do
      [ -f "$file" ] || continue
      case $format in tzx|plus3dos|raw|scl) corpus=list-corpus ;; *) corpus=list-long-corpus ;; esac
      for opt in 00 03 80; do
        { printf "\\x$opt"; cat "$file"; } > "$out/$corpus/seed-$format-$opt"
      done
    done
  done
  rm -rf "$out/media"
fi
# Long inputs: label mode's continued lines nesting expressions deeply and
# a program of 10,000 short lines; tapes whose one line fills a whole block
# with function tokens, brackets or names and keywords.
python3 - "$out" <<'EOF'
import struct, sys
out = sys.argv[1]
def write(name, data):
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)
def continued(open_, close, levels):
    text = "".join(open_ + ("\\\n" if i % 100 == 99 else "") for i in range(levels))
    text += "1" + "".join(close + ("\\\n" if i % 100 == 99 else "") for i in range(levels))
    return text
for name, o, c in (("not", "NOT ", ""), ("brackets", "(", ")"), ("abs", "ABS -", "")):
    listing = "@start: PRINT 1\nPRINT \\\n" + continued(o, c, 60000) + "\nGO TO @start\n"
    write(f"convert-long-corpus/seed-deep-{name}", b"\x01\x22\x00" + listing.encode())
write("convert-long-corpus/seed-many-lines",
      b"\x01\x42\x00" + "".join(f"@l{i}: GO TO @l{i}\n" for i in range(10000)).encode())
def block(flag, data):
    b = bytes([flag]) + data
    c = 0
    for x in b:
        c ^= x
    return struct.pack("<H", len(b) + 1) + b + bytes([c])
def tape(body):
    prog = struct.pack(">H", 10) + struct.pack("<H", len(body)) + body
    header = b"\x00" + b"deep      " + struct.pack("<HHH", len(prog), 32768, len(prog))
    return block(0, header) + block(0xFF, prog)
one = b"1\x0e\x00\x00\x01\x00\x00"
bodies = {
    "not": b"\xf5" + b"\xc3" * 65000 + one + b"\x0d",
    "brackets": b"\xf5" + b"(" * 32000 + one + b")" * 32000 + b"\x0d",
    "names": b"\xf5" + b"ab\xc5" * 21000 + b"\x0d",   # a OR, names before keywords
    "graphics": b"\xf5\"" + bytes(range(0x80, 0x90)) * 2000 + b"`\x7f\":\xec10\x0e\x00\x00\x0a\x00\x00\x0d",
}
for name, body in bodies.items():
    for opt in (0x00, 0x03, 0x07, 0x40):
        write(f"list-long-corpus/seed-{name}-{opt:02x}", bytes([opt]) + tape(body))
EOF

if [ "${FUZZ_BUILD_ONLY:-0}" = 1 ]; then exit 0; fi

# The lister reads every medium: a tape as TZX, CSW, +3DOS file, SCL, TRD,
# DSK and Microdrive images, a recording and snapshots, each behind the
# option byte (plain, and with messages). Seeds beyond -max_len are cut,
# which the readers must take too.
if [ -x "$tambrix" ]; then
  media="$out/media"
  mkdir -p "$media"
  "$tambrix" -q examples/hello.bas "$media/hello.tap" >/dev/null 2>&1 || true
  for format in tzx plus3dos scl mdr trd dsk; do
    "$tambrix" -q --format=$format examples/hello.bas "$media/hello.$format" >/dev/null 2>&1 || true
  done
  if command -v tapeconv >/dev/null; then
    tapeconv "$media/hello.tap" "$media/hello.csw" >/dev/null 2>&1 || true
  fi
  # A short recording (11025 Hz) and a 48K .sna with the program where the
  # system variables say, made into .z80 and .szx.
  "$tambrix" -q --format=wav --wav-rate=11025 examples/hello.bas "$media/hello.wav" >/dev/null 2>&1 || true
  python3 - "$media/hello.tap" "$media/hello.sna" <<'PY'
import sys
tap = open(sys.argv[1], "rb").read()
data = tap[2 + 19 + 2 + 1:-1]
memory = bytearray(49152)
prog = 23755
memory[prog - 16384:prog - 16384 + len(data)] = data
end = prog + len(data)
memory[end - 16384] = 0x80
for address, value in ((23635, prog), (23627, end), (23641, end + 1)):
    memory[address - 16384:address - 16382] = value.to_bytes(2, "little")
open(sys.argv[2], "wb").write(bytes(23) + bytes([0x00, 0xFF]) + bytes(2) + bytes(memory))
PY
  if command -v snapconv >/dev/null; then
    snapconv -c "$media/hello.sna" "$media/hello.z80" >/dev/null 2>&1 || true
    snapconv "$media/hello.sna" "$media/hello.szx" >/dev/null 2>&1 || true
  fi
  for file in "$media"/hello.*; do
    [ "${file##*.}" = tap ] && continue
    for opt in 00 20; do
      { printf "\\x$opt"; cat "$file"; } > "$out/list-corpus/media-${file##*.}-$opt"
    done
  done
  rm -rf "$media"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The converter's work files go here, and go with it.
export TMPDIR="$out/tmp"
mkdir -p "$TMPDIR"
fuzz() {  # target corpus seconds max_len [more corpus folders]
  local target=$1 corpus=$2 time=$3 maxLen=$4 status=0
  shift 4
  "$out/${target}_fuzzer" -max_total_time="$time" -max_len="$maxLen" -timeout=30 \
    -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/$target-" -print_final_stats=1 \
    "$out/$corpus" "$@" >"$out/$corpus.log" 2>&1 || status=$?
  rm -rf "${TMPDIR:?}"/tambrix-fuzz-*
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$out/$corpus.log"
    echo "fuzzing $target ($corpus) failed (status $status); inputs kept in $out/artifacts"
    return "$status"
  fi
  echo "$target ($corpus, inputs up to $maxLen bytes):"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::' "$out/$corpus.log"
}
short=$((seconds * 3 / 8)) long=$((seconds / 8))
[ "$short" -gt 0 ] || short=1
[ "$long" -gt 0 ] || long=1
fuzz convert convert-corpus "$((short * 2))" 8192
fuzz list list-corpus "$short" 8192
fuzz lsp lsp-corpus "$short" 8192
fuzz convert convert-long-corpus "$((long * 2))" 700000
fuzz list list-long-corpus "$long" 700000
rmdir "$TMPDIR" 2>/dev/null || true
