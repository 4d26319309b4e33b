# bash completion for @NAME@@PADDING@ -*- shell-script -*-

__@NAME@_debug()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE:-} ]]; then
        echo "$*" >> "${BASH_COMP_DEBUG_FILE}"
    fi
}

# bash-completion releases without _init_completion have _get_comp_words_by_ref; without
# bash-completion at all, the line up to the cursor is split at blanks. Either way "--flag=value"
# is split as _init_completion -s splits it.
__@NAME@_init_completion()
{
    COMPREPLY=()
    split=false
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n "=" cur prev words cword
    else
        local line=${COMP_LINE:0:COMP_POINT}
        read -r -a words <<< "$line"
        if [[ -z $line || $line == *[[:blank:]] ]]; then
            words+=("")
        fi
        cword=$(( ${#words[@]} - 1 ))
        cur=${words[cword]}
        prev=""
        if (( cword > 0 )); then
            prev=${words[cword-1]}
        fi
    fi
    if [[ $cur == --?*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
        split=true
    fi
}

__@NAME@_contains_word()
{
    local word=$1 candidate
    shift
    for candidate in "$@"; do
        [[ $candidate == "$word" ]] && return 0
    done
    return 1
}

__@NAME@_compopt()
{
    if [[ $(type -t compopt) == builtin ]]; then
        compopt "$@" 2>/dev/null
    fi
}

# bash-completion's _filedir, or plain compgen without it.
__@NAME@_filedir()
{
    if declare -F _filedir >/dev/null 2>&1; then
        _filedir "$@"
        return
    fi
    local candidate
    __@NAME@_compopt -o filenames
    if [[ ${1:-} == -d ]]; then
        while IFS='' read -r candidate; do
            COMPREPLY+=("$candidate")
        done < <(compgen -d -- "$cur")
        return
    fi
    local extglob_was_off=""
    if ! shopt -q extglob; then
        extglob_was_off=1
        shopt -s extglob
    fi
    while IFS='' read -r candidate; do
        COMPREPLY+=("$candidate")
    done < <(compgen -d -- "$cur"; compgen -f -X "!*.${1:-*}" -- "$cur")
    if [[ -n $extglob_was_off ]]; then
        shopt -u extglob
    fi
}

# Asks the program for the candidates, without descriptions, and obeys the directive that ends
# its answer: 1 error, 2 no blank, 4 no file names, 8 file extensions, 16 directories, 32 keep order.
__@NAME@_ask_program()
{
    # The program as typed (a path, "~/bin/...") is the one asked. The word is never evaluated, so
    # that nothing on the line runs before Enter: only a leading "~" is expanded.
    local program=${words[0]}
    # shellcheck disable=SC2088  # the "~" typed is matched as text, and expanded by hand below
    if [[ $program == "~" || $program == "~/"* ]]; then
        program=$HOME${program:1}
    fi
    local args=("${words[@]:1:cword-1}")
    __@NAME@_debug "${FUNCNAME[0]}: asking ${program} __completeNoDesc ${args[*]} '${cur}'"

    local out
    out=$(@ACTIVE_HELP@=0 "$program" __completeNoDesc "${args[@]}" "$cur" 2>/dev/null)
    local lines=() line
    while IFS='' read -r line; do
        lines+=("$line")
    done <<< "$out"

    local directive=1 candidates=()
    local last=${lines[${#lines[@]}-1]}
    if [[ $last =~ ^:[0-9]+$ ]]; then
        directive=${last#:}
        unset 'lines[${#lines[@]}-1]'
    fi
    for line in "${lines[@]}"; do
        [[ -z $line || $line == "_activeHelp_ "* ]] && continue
        candidates+=("${line%%$'\t'*}")
    done
    __@NAME@_debug "${FUNCNAME[0]}: directive ${directive}, candidates ${candidates[*]}"

    if (( directive & 1 )); then
        __@NAME@_compopt +o default
        return
    fi
    (( directive & 2 )) && __@NAME@_compopt -o nospace
    (( directive & 4 )) && __@NAME@_compopt +o default
    (( directive & 32 )) && __@NAME@_compopt -o nosort
    if (( directive & 8 )); then
        local extensions
        extensions=$(IFS='|'; echo "${candidates[*]}")
        __@NAME@_filedir "@(${extensions})"
        return
    fi
    if (( directive & 16 )); then
        if (( ${#candidates[@]} > 0 )) && pushd "${candidates[0]}" >/dev/null 2>&1; then
            __@NAME@_filedir -d
            # shellcheck disable=SC2164  # its pushd has just worked, and the function returns next anyway
            popd >/dev/null 2>&1
        else
            __@NAME@_filedir -d
        fi
        return
    fi
    COMPREPLY=("${candidates[@]}")
}

__@NAME@_handle_flag()
{
    local flag=${words[c]}
    c=$((c+1))
    # "--name value": the next word is the value, neither a command nor a noun.
    if [[ $flag != *=* ]] && __@NAME@_contains_word "$flag" "${two_word_flags[@]}"; then
        if (( c == cword )); then
            at_flag_value=1
        fi
        c=$((c+1))
    fi
    # Once a command's own flag is set, what follows belongs to that command, not to a sub-command.
    if __@NAME@_contains_word "${flag%%=*}" "${local_nonpersistent_flags[@]}"; then
        commands=()
    fi
}

__@NAME@_handle_command()
{
    local next="_${last_command}_${1//:/__}"
    c=$((c+1))
    __@NAME@_debug "${FUNCNAME[0]}: ${next}"
    if declare -F "$next" >/dev/null 2>&1; then
        "$next"
    fi
}

__@NAME@_handle_word()
{
    local word=${words[c]}
    __@NAME@_debug "${FUNCNAME[0]}: c is ${c}, word is ${word}"
    if [[ $word == -* ]]; then
        __@NAME@_handle_flag
    elif __@NAME@_contains_word "$word" "${commands[@]}"; then
        __@NAME@_handle_command "$word"
    elif [[ ${BASH_VERSINFO[0]} -gt 3 ]] && __@NAME@_contains_word "$word" "${command_aliases[@]}"; then
        __@NAME@_handle_command "${aliashash[$word]}"
    else
        # A positional argument: no sub-command follows it.
        nouns+=("$word")
        commands=()
        c=$((c+1))
    fi
}

__@NAME@_handle_reply()
{
    __@NAME@_debug "${FUNCNAME[0]}: last_command is ${last_command}"
    local candidate
    # The value of a flag: complete -o default falls back to file names.
    if [[ -n $at_flag_value || $split == true ]]; then
        return
    fi
    if [[ $cur == -* ]]; then
        while IFS='' read -r candidate; do
            COMPREPLY+=("$candidate")
        done < <(compgen -W "${flags[*]}" -- "$cur")
        # "--name=" waits for its value.
        if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
            __@NAME@_compopt -o nospace
        fi
        return
    fi
    if [[ -n $has_completion_function ]]; then
        __@NAME@_ask_program
        return
    fi
    while IFS='' read -r candidate; do
        COMPREPLY+=("$candidate")
    done < <(compgen -W "${commands[*]} ${must_have_one_noun[*]} ${must_have_one_flag[*]}" -- "$cur")
}

@COMMAND_FUNCTIONS@
__start_@NAME@()
{
    # shellcheck disable=SC2034  # _init_completion sets prev; local keeps it from the shell
    local cur prev words cword split
    if declare -F _init_completion >/dev/null 2>&1; then
        _init_completion -s || return
    else
        __@NAME@_init_completion || return
    fi
    __@NAME@_debug "${FUNCNAME[0]}: cur is ${cur}, cword is ${cword}, words are ${words[*]}"

    # What the command functions fill in for the command reached so far.
    local last_command="" has_completion_function=""
    local commands=() command_aliases=() flags=() two_word_flags=() local_nonpersistent_flags=()
    # shellcheck disable=SC2034  # the command functions set noun_aliases; local keeps it from the shell
    local must_have_one_flag=() must_have_one_noun=() noun_aliases=()
    local nouns=() at_flag_value=""
    declare -A aliashash 2>/dev/null || :

    local c=1
    _@FUNCNAME@_root_command
    while (( c < cword )); do
        __@NAME@_handle_word
    done
    __@NAME@_handle_reply
}

if [[ $(type -t compopt) = "builtin" ]]; then
    complete -o default -F __start_@NAME@ @NAME@
else
    complete -o default -o nospace -F __start_@NAME@ @NAME@
fi
