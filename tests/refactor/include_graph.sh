#!/bin/sh
# Prints which folder of src/ includes which, one edge a line with its count:
#   sh tests/refactor/include_graph.sh [SRC]
cd "${1:-$(dirname "$0")/../../src}" &&
grep -rn '#include "' . | sed -E 's|^\./([^/]+)/[^:]*:[0-9]+:#include "([^/]+)/.*|\1 -> \2|' |
  awk '$1 != $3' | sort | uniq -c
