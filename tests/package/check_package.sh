#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as a user would get it: exactly the
# expected files with root's ownership and Debian's modes, Depends worked out from the
# binary, no lintian error, and a flowe unpacked from it that runs. Also checks what
# `cmake --install` puts in place.
# Usage: check_package.sh BUILD VERSION
set -euo pipefail
build=${1:?usage: check_package.sh BUILD VERSION}
version=${2:?usage: check_package.sh BUILD VERSION}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$build/flowe_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
[ -f "$deb" ] || fail "no $deb"

contents=$(dpkg-deb --contents "$deb" | awk '{print $1, $2, $6}' | sort)
expected=$(sort <<'LIST'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/flowe
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/flowe
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/flowe/
-rw-r--r-- root/root ./usr/share/doc/flowe/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/flowe/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/fr/
drwxr-xr-x root/root ./usr/share/man/fr/man1/
-rw-r--r-- root/root ./usr/share/man/fr/man1/flowe.1.gz
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/flowe.1.gz
LIST
)
[ "$contents" = "$expected" ] ||
    fail "package contents differ:"$'\n'"$(diff <(echo "$expected") <(echo "$contents"))"

[ "$(dpkg-deb -f "$deb" Package)" = flowe ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *"libc6 (>= "* ]] || fail "Depends not computed: '$depends'"

# Warnings and notes are shown; only an error fails.
lintian --fail-on error "$deb" || fail "lintian reports an error"

dpkg-deb -x "$deb" "$scratch/root"
out=$("$scratch/root/usr/bin/flowe" --version) || fail "the unpacked flowe --version"
[ "$out" = "Fernlowe $version" ] || fail "unpacked flowe --version says '$out'"
gzip -t "$scratch/root/usr/share/man/man1/flowe.1.gz" "$scratch/root/usr/share/man/fr/man1/flowe.1.gz" \
    "$scratch/root/usr/share/doc/flowe/changelog.gz" ||
    fail "a gzipped document is damaged"

# The licence: the copyright file in Debian's machine-readable form, every file under the
# Expat licence, and that licence's text word for word the one in LICENSE.
copyright=$scratch/root/usr/share/doc/flowe/copyright
source=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(head -1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable format"
grep -qxF -e 'Files: *' "$copyright" && [ "$(grep -c -x 'License: Expat' "$copyright")" = 2 ] ||
    fail "the copyright file does not put every file under the Expat licence"
licence=$(awk '/^License: Expat$/ { n++; next } n == 2' "$copyright" | sed 's/^ //; s/^\.$//')
[ "$licence" = "$(tail -n +3 "$source/LICENSE")" ] ||
    fail "the licence in the copyright file differs from LICENSE"
! grep -qi 'all rights reserved' "$copyright" "$source/LICENSE" || fail "all rights reserved"

# `cmake --install`: the program, the completion and the manual pages as they are.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | sort)
[ "$installed" = "$(printf '%s\n' ./bin/flowe ./share/bash-completion/completions/flowe \
    ./share/man/fr/man1/flowe.1 ./share/man/man1/flowe.1)" ] ||
    fail "cmake --install put in place:"$'\n'"$installed"
echo "package $deb: contents, Depends ($depends), lintian and the unpacked flowe are right"
