#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address + undefined sanitizers) and
# fuzzes each for a bounded time: the converter on listings (the first two
# bytes pick the switches and long options, 02 in the second label mode, and
# block files and a tape to append to may come before the listing) for
# SECONDS, the lister on TAP images for half of that.
# Seeds: the project's listings and their tapes. Exit status non-zero on any
# crash, leak or slow input; the inputs are kept under $out/artifacts.
#
#     fuzz/run.sh [SECONDS]      (default 90; FUZZ_DIR sets the work folder)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
out=${FUZZ_DIR:-build-fuzz}
tambrix=${TAMBRIX:-build/tambrix}
mkdir -p "$out/convert-corpus" "$out/list-corpus" "$out/artifacts"
mapfile -t sources < <(find src -name '*.cc' ! -name main.cc | sort)
for target in convert list; do
  clang++ -std=c++20 -O1 -g -ffp-contract=off -fno-exceptions -Isrc \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    "${sources[@]}" "fuzz/${target}_fuzzer.cc" -o "$out/${target}_fuzzer"
done

i=0
while IFS= read -r -d '' listing; do
  for sw in 00:00 09:00 04:00 1e:00 00:01 08:01 00:02 00:06 00:50 00:86; do
    { printf "\\x${sw%%:*}\\x${sw#*:}"; head -c 8000 "$listing"; } > "$out/convert-corpus/seed-$i-${sw/:/-}"
  done
  if [ -x "$tambrix" ]; then
    "$tambrix" -q -n "$listing" "$out/list-corpus/seed-$i.tap" >/dev/null 2>&1 || true
  fi
  i=$((i + 1))
done < <(find examples tests ../shared/examples -name '*.bas' -print0 2>/dev/null)
# Whole tapes: a loader with a screen of 6912 bytes (padded from 3), a CODE
# file at 32768 and a headerless block, checked against each other; the
# same appended to a tape of one block.
loader='10 CLEAR 32767: LOAD "" SCREEN$: LOAD "" CODE: RANDOMIZE USR 32768\n'
printf "\x00\x0a\x03\x01\x00\x40\x01\x03\x00abc\x00\x00\x80\x40\x01\x00\xc9\x02\x00\x00\x00\x02\x00xy$loader" \
  > "$out/convert-corpus/seed-whole"
printf "\x00\x06\x05\x00\x03\x00\xff\x01\xfe\x01\x00\x00\x80\x00\x01\x00\xc9$loader" \
  > "$out/convert-corpus/seed-append"
# The same whole tape onto a +3 disk and a Microdrive cartridge (options
# bits 4 to 7 pick the medium).
printf "\x00\x5a\x03\x01\x00\x40\x01\x03\x00abc\x00\x00\x80\x40\x01\x00\xc9\x02\x00\x00\x00\x02\x00xy$loader" \
  > "$out/convert-corpus/seed-whole-dsk"
printf "\x00\x8a\x01\x00\x00\x80\x00\x01\x00\xc9$loader" > "$out/convert-corpus/seed-mdr"
if [ -x "$tambrix" ]; then
  printf '\xc9' > "$out/code.bin"
  printf "$loader" > "$out/loader.bas"
  "$tambrix" -q "$out/loader.bas" "$out/list-corpus/seed-whole.tap" --code="$out/code.bin@32768" \
    --headerless="$out/code.bin" --block="$out/code.bin" >/dev/null 2>&1 || true
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fuzz() {  # target seconds
  local status=0
  "$out/$1_fuzzer" -max_total_time="$2" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/$1-" -print_final_stats=1 \
    "$out/$1-corpus" >"$out/$1.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$out/$1.log"
    echo "fuzzing $1 failed (status $status); inputs kept in $out/artifacts"
    return "$status"
  fi
  echo "$1:"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::' "$out/$1.log"
}
fuzz convert "$seconds"
fuzz list "$((seconds / 2))"
