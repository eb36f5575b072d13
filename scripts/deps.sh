#!/usr/bin/env bash
# Checks the Debian packages a make target needs. As root it installs what is missing;
# otherwise it prints the exact apt-get line and fails, so the build stops before it starts.
# Usage: deps.sh run|test|fuzz|bench|deb
set -euo pipefail
what=${1:-run}

packages=(cmake g++ make)
[ "$what" != run ] && [ "$what" != deb ] && packages+=(libgtest-dev libvterm-dev pkg-config groff-base python3)
# CPack's Debian package: dpkg-shlibdeps (dpkg-dev) reads the binary that file finds;
# the tests check the package with lintian.
[ "$what" = test ] || [ "$what" = deb ] && packages+=(dpkg-dev file)
[ "$what" = test ] && packages+=(lintian)
# The test builds use Ninja.
[ "$what" = test ] && packages+=(ninja-build)
# The tests make the locales they run in (fr_CA in Latin-1 and UTF-8, en_CA, de_DE) with
# localedef, in a folder of their own, from the sources the locales package holds.
[ "$what" = test ] && packages+=(locales)
# The French manual page is asked of man, as `man -L fr flowe` asks it, and read as text.
[ "$what" = test ] && packages+=(man-db bsdextrautils)
# The README's printing recipe is run to a PDF and read back.
[ "$what" = test ] && packages+=(enscript ghostscript poppler-utils)
[ "$what" = fuzz ] && packages+=(clang libclang-rt-dev)
[ "$what" = bench ] && packages+=(libbenchmark-dev libvterm-dev pkg-config)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing+=("$p") ;;
    esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    # shellcheck disable=SC2086
    apt-get install -y -qq ${missing[*]} </dev/null
    exit 0
fi
echo "Fernlowe needs Debian packages that are missing. As root, run:" >&2
echo "  $line" >&2
exit 1
