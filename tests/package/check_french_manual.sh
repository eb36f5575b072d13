#!/usr/bin/env bash
# Installs into a scratch prefix and asks man for the page in French, as a user would with
# `man -L fr flowe` once `make install` has run: the French page comes, the English one for
# any other language. Without a terminal, man writes the page as plain text. The prefix is
# given as MANPATH: man looks in a folder's language subfolders (man/fr) only for the
# folders of its path, not for one named with -M.
# Usage: check_french_manual.sh BUILD
set -euo pipefail
build=${1:?usage: check_french_manual.sh BUILD}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch" >/dev/null
page() { MANPATH="$scratch/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -L "$1" flowe 2>&1 | col -b; }
french=$(page fr) || fail "man -L fr: $french"
grep -q '^NOM' <<<"$french" || fail "man -L fr did not give the French page:"$'\n'"$french"
grep -q 'tenir les frais d.un voyage' <<<"$french" || fail "the French page's name line"
grep -q 'kilométrage' <<<"$french" || fail "the French page's accents: $(grep -m1 kilom <<<"$french")"
english=$(page en) || fail "man -L en: $english"
grep -q '^NAME' <<<"$english" || fail "man -L en did not give the English page"
echo "man -L fr finds the French page, man -L en the English one"
