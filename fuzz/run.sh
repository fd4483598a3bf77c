#!/usr/bin/env bash
# Builds the libFuzzer target with clang (address + undefined sanitizers) and
# fuzzes for the given number of seconds (default 90) from a seed corpus made
# of the project's listings. Exit status non-zero on any crash, leak or slow
# input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
out=${FUZZ_DIR:-build-fuzz}
mkdir -p "$out/corpus" "$out/artifacts"
mapfile -t sources < <(find src -name '*.cc' ! -name main.cc | sort)
clang++ -std=c++20 -O1 -g -ffp-contract=off -fno-exceptions -Isrc \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  "${sources[@]}" fuzz/convert_fuzzer.cc -o "$out/convert_fuzzer"
# Seeds: every listing of the project, behind each of a few switch bytes.
i=0
while IFS= read -r -d '' listing; do
  for sw in 00 09 04 1e; do
    { printf "\\x$sw"; head -c 8000 "$listing"; } > "$out/corpus/seed-$i-$sw"
  done
  i=$((i + 1))
done < <(find examples tests ../shared/examples -name '*.bas' -print0 2>/dev/null)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
"$out/convert_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
  "$out/corpus" >"$out/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$out/fuzz.log"
  echo "fuzzing failed (status $status); inputs kept in $out/artifacts"
else
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::' "$out/fuzz.log"
fi
exit "$status"
