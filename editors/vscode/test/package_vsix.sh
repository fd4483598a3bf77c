#!/usr/bin/env bash
# Packages the extension into a .vsix with vsce and checks what it holds:
# the manifest, the client, the grammar and language configuration, the
# language client's packages, and nothing of the test folder.
#
#     editors/vscode/test/package_vsix.sh OUT.vsix
# (after `npm ci` in editors/vscode/test; only the npm registry is used)
set -euo pipefail
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
npm ci --omit=dev --no-audit --no-fund --loglevel=error
test/node_modules/.bin/vsce package --out "$out" >/dev/null
python3 - "$out" <<'PY'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
packages = {}
for name in sorted(names):
    if name.startswith("extension/node_modules/"):
        package = name.split("/")[2]
        packages[package] = packages.get(package, 0) + 1
    else:
        print(name)
for package, count in sorted(packages.items()):
    print("extension/node_modules/%s/ (%d files)" % (package, count))
need = ["extension/package.json", "extension/extension.js", "extension/LICENSE.txt",
        "extension/language-configuration.json", "extension/syntaxes/tambrix.tmLanguage.json",
        "extension/node_modules/vscode-languageclient/package.json",
        "extension/node_modules/vscode-languageclient/lib/node/main.js",
        "extension/node_modules/vscode-languageserver-protocol/package.json",
        "extension.vsixmanifest"]
missing = [n for n in need if n not in names]
stray = [n for n in names if n.startswith("extension/test/")]
if missing or stray:
    sys.exit("the .vsix lacks %s, or holds %s" % (missing, stray))
PY
