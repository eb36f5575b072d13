# Bash completion for flowe: the sheets (*.FLW, *.flw) and folders of the word being
# completed, and the options when the word starts with a dash; nothing for the free text
# after an answer's option (`[--name TEXT]`). The options are those that `flowe --help`
# names, so the completion never falls behind the program.

_flowe() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    local help
    help=$("${COMP_WORDS[0]}" --help 2>/dev/null)
    if ((COMP_CWORD > 1)); then
        local prev=${COMP_WORDS[COMP_CWORD - 1]} answer
        while IFS= read -r answer; do
            [[ $prev == "${answer:1}" ]] && return 0
        done < <(grep -o -- '\[--[a-z][a-z-]*' <<<"$help")
    fi
    if [[ $cur == -* ]]; then
        local options
        options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    local name
    while IFS= read -r name; do
        COMPREPLY+=("$name")
    done < <(compgen -d -- "$cur")
    while IFS= read -r name; do
        [[ -d $name ]] || COMPREPLY+=("$name")
    done < <(compgen -f -X '!*.FLW' -- "$cur"; compgen -f -X '!*.flw' -- "$cur")
    return 0
}
complete -o filenames -F _flowe flowe
