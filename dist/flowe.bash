# Bash completion for flowe: the folders and the sheets (and kept copies) of the word being
# completed that flowe can open, and the options when the word starts with a dash: the
# commands first, then each command's own options (`--csv NAME... [--header] [--filled]`);
# nothing for the value after an option that takes one (`[--name TEXT]`), but the province
# codes after --province, the languages after --language, and the folders after --write;
# --language and its value are passed over wherever they stand; and nothing after the one
# sheet the editor takes.
# A sheet's name is matched in either case, since flowe raises it: trips/d offers trips/DEMO.FLW.
# The options are those that `flowe --help` names, so the completion never falls behind
# the program; its English help, whatever language the settings ask for, since the lines
# are read by their words. Names are read by globbing, never from a list of lines, so a
# name holding a newline is offered whole.

_flowe() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    local help valued
    help=$("${COMP_WORDS[0]}" --language en --help 2>/dev/null)
    # An option followed by its value's name in capitals takes a value.
    valued=$(grep -o -- '\[--[a-z][a-z-]* [A-Z]' <<<"$help" | cut -d' ' -f1 | cut -c2-)
    # --language fr|en may stand anywhere: after it come its values, and flowe reads the
    # other words without it, as the lines below do.
    if ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == --language ]]; then
        mapfile -t COMPREPLY < <(compgen -W "en fr" -- "$cur")
        return 0
    fi
    local words=() cword i
    for ((i = 0; i < COMP_CWORD; i++)); do
        if ((i > 0)) && [[ ${COMP_WORDS[i]} == --language ]]; then
            ((++i))
            continue
        fi
        words+=("${COMP_WORDS[i]}")
    done
    cword=${#words[@]}
    words+=("$cur")
    # The editor takes one sheet, after --province CODE or alone: nothing comes after it.
    local first=${words[1]-}
    if ((cword > 1)) && [[ $first != -* ]]; then
        return 0
    fi
    if ((cword > 3)) && [[ $first == --province ]]; then
        return 0
    fi
    local folders_only=''
    if ((cword > 1)); then
        local prev=${words[cword - 1]} option codes
        if [[ $prev == --province ]]; then
            # The codes, from the help's line that lists them; flowe takes either case.
            codes=$(sed -n 's/^ *CODE is one of \([A-Z ]*\)$/\1/p' <<<"$help")
            mapfile -t COMPREPLY < <(compgen -W "$codes" -- "${cur^^}")
            return 0
        fi
        # --write takes a folder, or nothing.
        [[ $prev == --write ]] && folders_only=1
        while IFS= read -r option; do
            [[ $prev == "$option" ]] && return 0
        done <<<"$valued"
    fi
    if [[ $cur == -* ]]; then
        local options
        if ((cword == 1)); then
            # The commands: each that begins a line of the help, and every other option it
            # names outside the brackets (--help, --version); a command may be another's
            # option too (--csv).
            options=$({
                awk '/^  --/ { print $1 }' <<<"$help"
                grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u |
                    grep -vxF -- "$(grep -o -- '\[--[a-z][a-z-]*' <<<"$help" | cut -c2-)"
            } | sort -u)
        else
            # The command's own options: in brackets on the help's lines from the one that
            # begins with the command to the next that begins with an option.
            options=$(awk -v command="${words[1]}" \
                '/^  --/ { own = $1 == command } /^$/ { own = 0 } own' <<<"$help" |
                grep -o -- '\[--[a-z][a-z-]*' | cut -c2-)
        fi
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    # flowe upper-cases the final component (a-z only), so a sheet's is matched with its
    # letters in either case: trips/d offers trips/DEMO.FLW. The folders on the way and a
    # kept copy's name are taken as they stand, so they are matched as typed.
    local small=abcdefghijklmnopqrstuvwxyz capital=ABCDEFGHIJKLMNOPQRSTUVWXYZ
    local typed=${cur##*/} pattern='' c i before
    for ((i = 0; i < ${#typed}; i++)); do
        c=${typed:i:1}
        if [[ $small == *"$c"* ]]; then
            before=${small%%"$c"*}
            pattern+="[$c${capital:${#before}:1}]"
        elif [[ $capital == *"$c"* ]]; then
            before=${capital%%"$c"*}
            pattern+="[${small:${#before}:1}$c]"
        else
            # The characters that mean something in a pattern (with extglob too) stand
            # for themselves behind a backslash; the others as they are.
            case $c in
                [][*?\\!@+\(\)\|]) pattern+="\\$c" ;;
                *) pattern+=$c ;;
            esac
        fi
    done
    local globbing name final upper IFS=
    globbing=$(shopt -p nullglob failglob nocaseglob dotglob)
    shopt -s nullglob
    shopt -u failglob nocaseglob dotglob
    # The pattern is left unquoted to be one; IFS is empty, so it is never split.
    # shellcheck disable=SC2231
    for name in "${cur%"$typed"}"$pattern*; do
        if [[ -d $name ]]; then
            [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
            continue
        fi
        [[ $folders_only ]] && continue
        if [[ $name =~ \.save(\.[0-9]+)?$ ]]; then
            # A kept copy (NAME.save, NAME.save.N) is opened by its own name.
            [[ $name == "$cur"* ]] || continue
        else
            # A sheet: offered when its final component already is in capitals or its
            # capital form is a file beside it.
            [[ $name == *.[Ff][Ll][Ww] ]] || continue
            final=${name##*/}
            upper=$(LC_ALL=C; printf '%s' "${final^^}")
            if [[ $final != "$upper" ]]; then
                [[ -f ${name%"$final"}$upper ]] || continue
            fi
        fi
        # A name beginning with -- would be taken for a command.
        [[ $name == --* ]] && name=./$name
        COMPREPLY+=("$name")
    done
    eval "$globbing"
    return 0
}
complete -o filenames -F _flowe flowe
