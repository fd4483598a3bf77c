#!/usr/bin/env bash
# Builds the Debian package, checks what it holds with dpkg-deb and lintian,
# installs it, runs the installed programs and removes the package again.
#   packaging/check_deb.sh [BUILD_FOLDER]
# It installs into /usr, so it needs root and a machine without tambrix.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${1:-build-deb}
fail() {
    echo "check_deb: $*" >&2
    exit 1
}

# Linked with the shared C++ library: Debian rejects static binaries (lintian
# tags them statically-linked-binary, an error). Built with Debian's
# hardening flags, as a package from Debian's own builders would be.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMBRIX_TESTS=OFF -DTAMBRIX_STATIC=OFF \
    -DTAMBRIX_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/tambrix_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack -G DEB failed"
deb=$build/tambrix_2.2_amd64.deb
[ -f "$deb" ] || deb=$(ls "$build"/tambrix_*.deb)

work=$(mktemp -d)
cleanup() {
    rm -rf "$work"
}
trap cleanup EXIT

echo "-- dpkg-deb -c $deb"
dpkg-deb -c "$deb" | tee "$work/contents"
for path in /usr/bin/tambrix /usr/bin/tambrix-list /usr/bin/tambrix-lsp \
    /usr/share/man/man1/tambrix.1.gz /usr/share/man/man1/tambrix-list.1.gz \
    /usr/share/man/man1/tambrix-lsp.1.gz \
    /usr/share/doc/tambrix/copyright /usr/share/doc/tambrix/changelog.gz \
    /usr/share/vim/vimfiles/syntax/tambrix.vim /usr/share/vim/vimfiles/ftdetect/tambrix.vim \
    /usr/share/tambrix/editors/vscode/package.json \
    /usr/share/tambrix/editors/vscode/language-configuration.json \
    /usr/share/tambrix/editors/vscode/syntaxes/tambrix.tmLanguage.json \
    /usr/share/bash-completion/completions/tambrix \
    /usr/share/bash-completion/completions/tambrix-list; do
    grep -q " \.$path\$" "$work/contents" || fail "the package lacks $path"
done
if grep -E ' \./usr/share/tambrix/editors/vscode/test|node_modules' "$work/contents"; then
    fail "the package holds the extension's test folder"
fi
dpkg-deb -x "$deb" "$work/root"
for program in tambrix tambrix-list tambrix-lsp; do
    if readelf -S "$work/root/usr/bin/$program" | grep -q '\.symtab'; then
        fail "$program is not stripped"
    fi
done
for page in tambrix tambrix-list tambrix-lsp; do
    gzip -9n -c "doc/$page.1" | cmp -s - "$work/root/usr/share/man/man1/$page.1.gz" ||
        fail "$page.1.gz is not doc/$page.1 compressed with gzip -9n"
done
cmp -s packaging/copyright "$work/root/usr/share/doc/tambrix/copyright" ||
    fail "the copyright file differs from packaging/copyright"
dpkg-deb -f "$deb" Package Version Maintainer Section Depends

echo "-- cmake --install"
# The same files, wherever a prefix puts them.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./|usr/|' | sort) >"$work/installed"
(cd "$work/root" && find . -type f | sed 's|^\./||' | sort) >"$work/packaged"
cmp -s "$work/installed" "$work/packaged" || {
    diff "$work/packaged" "$work/installed" >&2 || true
    fail "cmake --install and the package differ"
}
echo "cmake --install gives the package's $(wc -l <"$work/installed") files"

echo "-- lintian"
# lintian says it would rather not run as root; that says nothing of the package.
lintian --display-info --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian finds errors"

echo "-- dpkg -i"
if dpkg -s tambrix >/dev/null 2>&1 || [ -e /usr/bin/tambrix ]; then
    fail "tambrix is installed already; this check installs and removes its own"
fi
# From here on the package is removed however the script ends.
trap 'dpkg -r tambrix >/dev/null 2>&1 || true; cleanup' EXIT
dpkg -i "$deb" >/dev/null
[ "$(/usr/bin/tambrix --version)" = "tambrix 2.2" ] || fail "tambrix --version"
/usr/bin/tambrix --version
cd "$work"
/usr/bin/tambrix -q "$source_dir/examples/hello.bas" hello.tap
/usr/bin/tambrix-list -q hello.tap back.bas
/usr/bin/tambrix -q back.bas back.tap
cmp hello.tap back.tap || fail "the installed programs do not give the tape back"
echo "converted examples/hello.bas, listed it back and converted it again: $(wc -c <hello.tap) bytes, the same"
if command -v man >/dev/null; then
    [ "$(man -w tambrix)" = /usr/share/man/man1/tambrix.1.gz ] || fail "man -w tambrix"
fi
bash --norc -c 'source /usr/share/bash-completion/completions/tambrix-list && complete -p tambrix-list' |
    grep -q _tambrix || fail "the completion does not register"
if command -v vim >/dev/null; then
    : >new.zxbas
    vim -es -N -u NONE -i NONE -n -c 'filetype on' -c 'edit new.zxbas' \
        -c "call writefile([&filetype], 'filetype')" -c 'qa!'
    [ "$(cat filetype)" = tambrix ] || fail "Vim does not find the installed files"
fi
cd "$source_dir"

echo "-- dpkg -r"
dpkg -r tambrix >/dev/null
[ ! -e /usr/bin/tambrix ] || fail "/usr/bin/tambrix is still there after dpkg -r"
echo "package checked, installed, run and removed"
