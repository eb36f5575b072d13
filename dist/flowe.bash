# Bash completion for flowe: the folders and the sheets (and kept copies) of the word being
# completed that flowe can open, and the options when the word starts with a dash (the answers' options
# only after --form); nothing for the free text after an answer's option (`[--name TEXT]`).
# The options are those that `flowe --help` names, so the completion never falls behind
# the program. Names are read by globbing, never from a list of lines, so a name holding
# a newline is offered whole.

_flowe() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    local help answers
    help=$("${COMP_WORDS[0]}" --help 2>/dev/null)
    answers=$(grep -o -- '\[--[a-z][a-z-]*' <<<"$help" | cut -c2-)
    if ((COMP_CWORD > 1)); then
        local prev=${COMP_WORDS[COMP_CWORD - 1]} answer
        while IFS= read -r answer; do
            [[ $prev == "$answer" ]] && return 0
        done <<<"$answers"
    fi
    if [[ $cur == -* ]]; then
        local options
        if ((COMP_CWORD == 1)); then
            options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u | grep -vxF -- "$answers")
        elif [[ ${COMP_WORDS[1]} == --form ]]; then
            options=$answers
        fi
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    local globbing name final upper
    globbing=$(shopt -p nullglob failglob nocaseglob dotglob)
    shopt -s nullglob
    shopt -u failglob nocaseglob dotglob
    for name in "$cur"*; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        # flowe upper-cases the final component (a-z only): offered when it already is in
        # capitals or its capital form is a file beside it. A kept copy (NAME.save,
        # NAME.save.N) is opened by its own name.
        if ! [[ $name =~ \.save(\.[0-9]+)?$ ]]; then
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
