#!/usr/bin/env bash
# The example Makefile of examples/make/ with a real tambrix binary:
#
#     tests/make/run_make_test.sh PATH/TO/tambrix
#
# tambrix on the failing listing exits with status 1 and leaves a sound tape
# of the lines before the error; make over that listing fails, deletes that
# tape, and fails again on the next run; make over the good listing succeeds
# and leaves a sound tape with the header the Makefile asks for. Works on a
# copy of the example in a temporary folder. Exit status 0 when all hold.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ] || [ -d "$1" ]; then
  echo "usage: $0 PATH/TO/tambrix" >&2
  exit 2
fi
tambrix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
example=$(cd "$(dirname "$0")/../../examples/make" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example/Makefile" "$example/good.bas" "$example/bad.bas" "$work/"
# A make that runs this script must not hand its own flags (-n, -k) down.
unset MAKEFLAGS MFLAGS MAKELEVEL TAMBRIXFLAGS

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Reads a TAP file of one program (header block, data block). Prints
# "LINES AUTOSTART NAME" when both blocks are sound: lengths, flags,
# checksums, and line records that fill the data block exactly, each ending
# in code 13. Prints the fault and returns 1 otherwise.
read_tap() {
  if [ ! -f "$1" ]; then echo "no file $1"; return 1; fi
  local -a b
  read -r -a b <<<"$(od -An -v -tu1 "$1" | tr '\n' ' ')"
  local n=${#b[@]}
  if [ "$n" -lt 25 ]; then echo "only $n bytes"; return 1; fi
  local length=$((b[14] + 256 * b[15]))
  if [ $((b[0] + 256 * b[1])) -ne 19 ] || [ "${b[2]}" -ne 0 ] || [ "${b[3]}" -ne 0 ]; then
    echo "no program header"; return 1
  fi
  if [ $((b[18] + 256 * b[19])) -ne "$length" ]; then echo "program length differs"; return 1; fi
  if [ $((b[21] + 256 * b[22])) -ne $((length + 2)) ] || [ "${b[23]}" -ne 255 ]; then
    echo "data block does not match the header"; return 1
  fi
  if [ "$n" -ne $((25 + length)) ]; then echo "$n bytes for a program of $length"; return 1; fi
  local i sum=0
  for ((i = 2; i <= 20; i++)); do sum=$((sum ^ b[i])); done
  if [ "$sum" -ne 0 ]; then echo "header checksum"; return 1; fi
  sum=0
  for ((i = 23; i < n; i++)); do sum=$((sum ^ b[i])); done
  if [ "$sum" -ne 0 ]; then echo "data checksum"; return 1; fi
  local at=24 end=$((24 + length)) lines=0 size
  while [ "$at" -lt "$end" ]; do
    if [ $((at + 4)) -gt "$end" ]; then echo "cut line record at byte $at"; return 1; fi
    size=$((b[at + 2] + 256 * b[at + 3]))
    if [ $((b[at] * 256 + b[at + 1])) -gt 9999 ] || [ $((at + 4 + size)) -gt "$end" ] ||
       [ "$size" -lt 1 ] || [ "${b[at + 3 + size]}" -ne 13 ]; then
      echo "bad line record at byte $at"; return 1
    fi
    at=$((at + 4 + size))
    lines=$((lines + 1))
  done
  local name=""
  for ((i = 4; i < 14; i++)); do name+=$(printf "\\$(printf '%03o' "${b[i]}")"); done
  echo "$lines $((b[16] + 256 * b[17])) $name"
}

run_make() {  # make arguments...; output in $work/make.log
  make -C "$work" --no-print-directory TAMBRIX="$tambrix" "$@" >"$work/make.log" 2>&1
}

# What makes .DELETE_ON_ERROR needed: the failed run leaves a whole tape.
mkdir "$work/direct"
cp "$example/bad.bas" "$work/direct/"
status=0
(cd "$work/direct" && "$tambrix" -q bad.bas bad.tap) >/dev/null 2>&1 || status=$?
if [ "$status" -ne 1 ]; then
  fail "tambrix bad.bas: exit status $status, not 1"
elif [ ! -f "$work/direct/bad.tap" ]; then
  fail "tambrix bad.bas: no tape of the lines before the error"
elif info=$(read_tap "$work/direct/bad.tap") && [ "${info%% *}" = 2 ]; then
  pass "tambrix bad.bas: exit status 1, a sound tape of the 2 lines before the error"
else
  fail "tambrix bad.bas: the tape left is not 2 sound lines ($info)"
fi

for run in first second; do
  if run_make bad.tap; then
    fail "make bad.tap succeeded the $run time"
    cat "$work/make.log"
  elif [ -e "$work/bad.tap" ]; then
    fail "make bad.tap failed the $run time but left bad.tap"
  elif ! grep -q "ERROR in line 30, statement 1 - " "$work/make.log"; then
    fail "make bad.tap failed the $run time without tambrix's error"
    cat "$work/make.log"
  else
    pass "make bad.tap fails the $run time and leaves no tape"
  fi
done

if ! run_make; then
  fail "make (good.tap) failed"
  cat "$work/make.log"
elif ! info=$(read_tap "$work/good.tap"); then
  fail "good.tap is not sound: $info"
elif [ "$info" != "7 10 GOOD      " ]; then
  fail "good.tap holds \"$info\", not 7 lines, autostart 10, name GOOD"
else
  pass "make builds good.tap: 7 lines, autostart 10, named GOOD"
fi

if [ "$failures" -ne 0 ]; then
  echo "make example: $failures check(s) failed"
  exit 1
fi
echo "make example: every check passed"
