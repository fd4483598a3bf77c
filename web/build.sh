#!/usr/bin/env bash
# Builds TAMBRIX for the web into build-web/: the WebAssembly core from the
# same sources as the executables (Emscripten), the npm package around it
# (build-web/package) and the static page (build-web/site).
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten finds its JavaScript modules only there, whatever
# Node.js the machine has.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${TAMBRIX_WEB_JOBS:-4}
out=build-web

# The core's readers of compressed media link zlib: built for WebAssembly
# from Debian's source package where the core asks for it.
libraries=()
if grep -q 'find_package(ZLIB' CMakeLists.txt; then
  bash web/zlib.sh "$out/zlib"
  libraries+=(-DZLIB_INCLUDE_DIR="$PWD/$out/zlib/include" -DZLIB_LIBRARY="$PWD/$out/zlib/libz.a")
fi
# The project's other front ends are configured too, though not built here:
# a header-only library they take is found where Debian installs it.
if grep -q 'find_package(nlohmann_json' CMakeLists.txt; then
  config=$(dpkg -L nlohmann-json3-dev 2>/dev/null | grep -m 1 '/nlohmann_jsonConfig.cmake$' || true)
  [ -n "$config" ] && libraries+=(-Dnlohmann_json_DIR="$(dirname "$config")")
fi
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DTAMBRIX_TESTS=OFF \
  -DTAMBRIX_STATIC=OFF -DTAMBRIX_WERROR=ON "${libraries[@]}" >/dev/null
cmake --build "$out/cmake" --target tambrix-web -j"$jobs"

version=$(sed -n 's/^project(tambrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# npm takes versions of three numbers only: 2.2 is 2.2.0 there.
npm_version=$version; [[ $npm_version =~ ^[0-9]+\.[0-9]+$ ]] && npm_version=$npm_version.0

# The package: the module, its types and the core.
rm -rf "$out/package" "$out/site"
mkdir -p "$out/package"
cp "$out/cmake/tambrix-core.mjs" "$out/cmake/tambrix-core.wasm" "$out/package/"
cp web/src/tambrix.mjs web/src/tambrix.d.ts web/package/README.md "$out/package/"
cp LICENSE "$out/package/LICENSE"
sed "s/@VERSION@/$npm_version/" web/package/package.json > "$out/package/package.json"

# The page: static files only, the package's module among them.
mkdir -p "$out/site"
cp web/index.html web/site/*.js web/site/*.css "$out/site/"
rm "$out/site/sw.js"
cp "$out/package/tambrix.mjs" "$out/package/tambrix-core.mjs" "$out/package/tambrix-core.wasm" \
   "$out/site/"
# The character set and keyword names of the OpenSE BASIC ROM
# (opense-basic), taken from the installed ROM at every build.
python3 web/tools/extract_rom.py /usr/share/spectrum-roms/opense.rom \
  "$out/site/opense-font.bin" "$out/site/opense-tokens.json"
# The service worker keeps every file of the page, under a name that
# changes with their contents.
files=$(cd "$out/site" && ls | grep -v '^sw\.js$' | sort)
list=$(printf "'./', "; for f in $files; do printf "'./%s', " "$f"; done)
hash=$(cd "$out/site" && cat $files | sha256sum | cut -c1-16)
sed -e "s|@CACHE@|$version-$hash|" -e "s|\[@FILES@\]|[${list%, }]|" web/site/sw.js > "$out/site/sw.js"
echo "build-web: package and site of TAMBRIX $version"
