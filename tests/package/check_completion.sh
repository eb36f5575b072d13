#!/usr/bin/env bash
# Drives the bash completion as bash would at a Tab: the words so far in COMP_WORDS, the
# offers read back from COMPREPLY. Each case: the word being completed, what is offered.
# Usage: check_completion.sh FLOWE COMPLETION
set -euo pipefail
flowe=$(realpath "${1:?usage: check_completion.sh FLOWE COMPLETION}")
completion=$(realpath "${2:?usage: check_completion.sh FLOWE COMPLETION}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir trips "my trips" OLD.FLW
touch TRIP.FLW spare.flw notes.txt TRIP.CSV trips/BERLIN.FLW trips/berlin.txt "my trips/ROME.FLW"

# The offers, sorted, one per line between brackets.
offers() {
    bash -c 'source "$1"; COMP_WORDS=("$2" "${@:3}"); COMP_CWORD=$(($# - 2)); _flowe
             for offer in "${COMPREPLY[@]}"; do echo "[$offer]"; done | sort' _ "$completion" "$flowe" "$@"
}

status=0
check() {
    local expected=$1
    shift
    local got
    got=$(offers "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: flowe $* <Tab> offers"$'\n'"$got"$'\n'"expected"$'\n'"$expected" >&2
        status=1
    fi
}

# Sheets of either case and folders (a folder named like a sheet once); nothing else.
check "$(printf '[%s]\n' "OLD.FLW" "TRIP.FLW" "my trips" "spare.flw" "trips" | sort)" ""
check "$(printf '[%s]\n' "TRIP.FLW")" "T"
check "$(printf '[%s]\n' "trips")" "t"
check "$(printf '[%s]\n' "trips/BERLIN.FLW")" "trips/"
check "$(printf '[%s]\n' "my trips/ROME.FLW")" "my trips/"
check "" "x"
# Options: the ones --help names, each once.
check "$(printf '[%s]\n' "--version")" "--v"
check "$(printf '[%s]\n' "--help")" "--he"
options=$("$flowe" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | sed 's/.*/[&]/')
check "$options" "--"
check "$options" "-"
# A later word completes the same way.
check "$(printf '[%s]\n' "TRIP.FLW")" "--help" "T"
# An answer's free text is offered nothing; the word after it completes as before.
check "" "--form" "TRIP.FLW" "--name" "T"
check "" "--form" "TRIP.FLW" "--personal" ""
check "$(printf '[%s]\n' "TRIP.FLW")" "--form" "--name" "Ann" "T"

complete_line=$(bash -c 'source "$1"; complete -p flowe' _ "$completion")
[ "$complete_line" = "complete -o filenames -F _flowe flowe" ] ||
    { echo "FAIL: registered as: $complete_line" >&2; status=1; }
exit $status
