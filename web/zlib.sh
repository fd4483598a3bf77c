#!/usr/bin/env bash
# zlib for the WebAssembly build: Debian's zlib source package, fetched with
# apt-get source (into a private apt state, so the machine's own apt set-up
# is left as it is) and compiled with emcc into DIR/libz.a and DIR/include.
# Kept once built.
#     web/zlib.sh DIR
set -euo pipefail
dir=$1
if [ -f "$dir/libz.a" ] && [ -f "$dir/include/zlib.h" ]; then exit 0; fi
rm -rf "$dir"
mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/src" "$dir/include" "$dir/objects"
apt_dir=$(realpath "$dir/apt")
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
  > "$apt_dir/sources.list"
apt_options=(-q -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update >/dev/null
(cd "$dir/src" && apt-get "${apt_options[@]}" source --download-only zlib >/dev/null)
tarball=$(ls "$dir"/src/zlib_*.orig.tar.* | head -n 1)
tar -xf "$tarball" -C "$dir/src"
source_dir=$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name 'zlib*' | head -n 1)
for name in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
  emcc -O3 -c "$source_dir/$name.c" -o "$dir/objects/$name.o"
done
emar rcs "$dir/libz.a" "$dir"/objects/*.o
cp "$source_dir/zlib.h" "$source_dir/zconf.h" "$dir/include/"
echo "zlib for WebAssembly: $(basename "$tarball")"
