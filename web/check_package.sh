#!/usr/bin/env bash
# Packs build-web/package with npm, checks the tarball holds exactly the
# package's files, installs it into an empty project (no registry needed:
# it has no dependencies) and uses it there from JavaScript and TypeScript.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}
package=$(realpath "$out/package")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tarball=$(cd "$work" && npm pack --silent "$package")
echo "npm pack: $tarball"
tar -tzvf "$work/$tarball" | awk '{ printf "  %8s  %s\n", $3, $6 }'
expected='package/LICENSE
package/README.md
package/package.json
package/tambrix-core.mjs
package/tambrix-core.wasm
package/tambrix.d.ts
package/tambrix.mjs'
actual=$(tar -tzf "$work/$tarball" | sort)
if [ "$actual" != "$expected" ]; then
  echo "the tarball holds other files than the package's:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
node -e '
const pkg = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const want = { name: "tambrix", license: "MIT", type: "module", types: "./tambrix.d.ts" };
for (const [key, value] of Object.entries(want)) {
  if (pkg[key] !== value) { console.error(`package.json: ${key} is ${pkg[key]}, not ${value}`); process.exit(1); }
}
if (!/^2\.2\.\d+$/.test(pkg.version)) { console.error(`package.json: version ${pkg.version}`); process.exit(1); }
if (pkg.exports["."].types !== "./tambrix.d.ts" || pkg.exports["."].default !== "./tambrix.mjs") {
  console.error("package.json: exports"); process.exit(1);
}' "$package/package.json"

mkdir "$work/user"
(cd "$work/user" && echo '{"name":"user","private":true,"type":"module"}' > package.json &&
 npm install --offline --no-audit --no-fund --loglevel=error "$work/$tarball" >/dev/null)
(cd "$work/user" && node --input-type=module -e '
import { convert, list, version } from "tambrix";
const { tape, exitStatus } = convert("10 PRINT 1\n", { a: 10 });
const { listing, switches } = list(tape);
if (exitStatus !== 0 || listing !== "10 PRINT 1\n" || switches !== "-a10" || version !== "2.2") process.exit(1);
console.log(`installed tarball: convert and list work, version ${version}`);
')
tsc=web/test/node_modules/.bin/tsc
cp web/test/types-check.ts "$work/user/check.ts"
"$tsc" --strict --noEmit --module nodenext --moduleResolution nodenext --target es2022 \
  "$work/user/check.ts"
echo "types: web/test/types-check.ts compiles against the package's tambrix.d.ts (tsc --strict)"
