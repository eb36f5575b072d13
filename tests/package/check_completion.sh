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
mkdir trips "my trips" OLD.FLW trips/Dublin
touch TRIP.FLW spare.flw notes.txt TRIP.CSV trips/BERLIN.FLW trips/berlin.txt "my trips/ROME.FLW" \
    trips/rome.flw trips/ROME.FLW $'EVIL\nTRIP.FLW' $'odd\nname.flw' ./--DASH.FLW \
    trips/BERLIN.FLW.save trips/BERLIN.FLW.save.3 trips/BERLIN.FLW.saved trips/DEMO.FLW \
    "A B[1]*.FLW" "A B.FLW" "(X)|Y.FLW"

# The offers, sorted, one per line between brackets; a newline in one is written \n.
offers() {
    bash -c 'source "$1"; COMP_WORDS=("$2" "${@:3}"); COMP_CWORD=$(($# - 2)); _flowe
             for offer in "${COMPREPLY[@]}"; do echo "[${offer//$'"'\n'"'/\\n}]"; done | sort' \
        _ "$completion" "$flowe" "$@"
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

# Sheets flowe can open, kept copies and folders (a folder named like a sheet once); nothing
# else. A name in small letters only when its capitals are a file; one holding a newline
# whole; one beginning with -- as ./--NAME.
check "$(printf '[%s]\n' "OLD.FLW" "TRIP.FLW" "my trips" "trips" "EVIL\nTRIP.FLW" \
    "./--DASH.FLW" "A B[1]*.FLW" "A B.FLW" "(X)|Y.FLW" | sort)" ""
check "$(printf '[%s]\n' "TRIP.FLW")" "T"
check "$(printf '[%s]\n' "EVIL\nTRIP.FLW")" "E"
check "" "o"
check "" "s"
check "$(printf '[%s]\n' "./--DASH.FLW")" "./-"
check "$(printf '[%s]\n' "TRIP.FLW" "trips" | sort)" "t"
check "$(printf '[%s]\n' "trips/BERLIN.FLW" "trips/ROME.FLW" "trips/rome.flw" "trips/DEMO.FLW" \
    "trips/BERLIN.FLW.save" "trips/BERLIN.FLW.save.3" "trips/Dublin" | sort)" "trips/"
check "$(printf '[%s]\n' "my trips/ROME.FLW")" "my trips/"
check "" "x"
# The final component matched as flowe reads it, its letters in either case (flowe raises
# them); the folders on the way, a folder it ends in and a kept copy's name as typed.
check "$(printf '[%s]\n' "trips/DEMO.FLW")" "trips/d"
check "$(printf '[%s]\n' "trips/DEMO.FLW" "trips/Dublin" | sort)" "trips/D"
check "$(printf '[%s]\n' "trips/ROME.FLW" "trips/rome.flw" | sort)" "trips/r"
check "$(printf '[%s]\n' "trips/BERLIN.FLW")" "trips/b"
check "$(printf '[%s]\n' "trips/BERLIN.FLW" "trips/BERLIN.FLW.save" "trips/BERLIN.FLW.save.3" |
    sort)" "trips/B"
check "$(printf '[%s]\n' "my trips/ROME.FLW")" "my trips/rOm"
check "" "Trips/d"
check "" "my trips/x"
check "$(printf '[%s]\n' "./--DASH.FLW")" "./--d"
# Pattern characters in the word stand for themselves.
check "$(printf '[%s]\n' "A B[1]*.FLW" "A B.FLW" | sort)" "a b"
check "$(printf '[%s]\n' "A B[1]*.FLW")" "a b[1]*"
check "" "a b[1]?"
check "$(printf '[%s]\n' "(X)|Y.FLW")" "(x)|"
# Options: the commands --help names, each once, then each command's own options.
check "$(printf '[%s]\n' "--version")" "--v"
check "$(printf '[%s]\n' "--help")" "--he"
commands=$("$flowe" --language en --help | grep -o -- '--[a-z][a-z-]*' | sort -u |
    grep -vx -e --name -e --company -e --date -e --purpose -e --personal -e --header \
        -e --filled -e --names -e --write | sed 's/.*/[&]/')
[[ $commands == *"[--csv]"* && $commands == *"[--version]"* && $commands == *"[--totals]"* &&
    $commands == *"[--province]"* ]] ||
    { echo "FAIL: --help names no commands: $commands" >&2; status=1; }
check "$commands" "--"
check "$commands" "-"
check "" "--n"
answers="$(printf '[%s]\n' "--company" "--date" "--name" "--personal" "--province" "--purpose" | sort)"
check "$(printf '%s\n[--filled]' "$answers" | sort)" "--form" "TRIP.FLW" "--"
check "$(printf '[%s]\n' "--filled")" "--form" "TRIP.FLW" "--f"
check "$(printf '[%s]\n' "--name")" "--form" "TRIP.FLW" "--company" "ACME" "--n"
check "$(printf '[%s]\n' "--filled" "--header" "--names")" "--csv" "--"
check "$(printf '[%s]\n' "--header")" "--csv" "TRIP.FLW" "TRIP.FLW" "--h"
check "$(printf '[%s]\n' "--province" "--write")" "--settings" "--"
check "$(printf '[%s]\n' "--csv" "--province")" "--totals" "TRIP.FLW" "--"
# A flag takes no value: a sheet's name completes after it. After --province come the
# codes (in either case, as flowe takes them), after --write the folders alone.
check "$(printf '[%s]\n' "TRIP.FLW")" "--csv" "--header" "T"
codes="$(printf '[%s]\n' ON NS NB NL PE BC SK MB QC AB YT NT NU | sort)"
check "$codes" "--settings" "--province" ""
check "$codes" "--province" ""
check "$codes" "--form" "--province" ""
check "$(printf '[%s]\n' "NB" "NL" "NS" "NT" "NU")" "--totals" "--province" "n"
# A user whose settings speak French is offered the same: the completion reads the English
# help.
mkdir -p .french/flowe
echo "language = fr" >.french/flowe/flowe.conf
XDG_CONFIG_HOME=$scratch/.french check "$codes" "--form" "--province" ""
XDG_CONFIG_HOME=$scratch/.french check "$commands" "--"
check "$(printf '[%s]\n' "OLD.FLW" "my trips" "trips" | sort)" "--settings" "--province" "BC" \
    "--write" ""
check "$(printf '[%s]\n' "trips/Dublin")" "--settings" "--province" "BC" "--write" "trips/"
# The editor's one sheet, after --province CODE or alone, and nothing after it.
check "$(printf '[%s]\n' "TRIP.FLW")" "--province" "QC" "T"
check "" "--province" "QC" "TRIP.FLW" ""
check "" "TRIP.FLW" ""
# --language and its value stand anywhere and are passed over; after it come its values.
check "" "--language" "fr" "TRIP.FLW" ""
check "" "--language" "fr" "--province" "ON" "TRIP.FLW" ""
check "$(printf '[%s]\n' "TRIP.FLW")" "--language" "fr" "T"
check "$codes" "--form" "--language" "en" "--province" ""
check "$(printf '[%s]\n' "en" "fr")" "TRIP.FLW" "--language" ""
check "" "TRIP.FLW" "T"
check "" "trips/BERLIN.FLW" "--"
check "" "--list" "TRIP.FLW" "--n"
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
