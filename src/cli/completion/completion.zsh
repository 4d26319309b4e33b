#compdef @NAME@
compdef _@NAME@ @NAME@
# zsh completion for @NAME@@PADDING@ -*- shell-script -*-

__@NAME@_debug()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE:-} ]]; then
        print -r -- "$*" >> "${BASH_COMP_DEBUG_FILE}"
    fi
}

# The program's answer is one line per candidate ("value<tab>description"), then ":" and the
# directive: 1 error, 2 no blank, 4 no file names, 8 file extensions, 16 directories, 32 keep order.
_@NAME@()
{
    local program out line value last directive
    local -a args lines values candidates messages options directory

    # The program as typed (a path, "~/bin/...") is the one asked, with the words up to the cursor;
    # the word under the cursor is cut there and is empty after a blank. The program's word loses
    # its quotes but is never evaluated, so that nothing on the line runs before Enter: only a
    # leading "~" is expanded.
    program=${(Q)words[1]}
    if [[ $program == "~" || $program == "~/"* ]]; then
        program=$HOME${program:1}
    fi
    args=("${(@Q)words[2,CURRENT-1]}" "${(Q)PREFIX}")
    __@NAME@_debug "_@NAME@: asking ${program} __complete ${(j: :)${(@qq)args}}"
    out=$("$program" __complete "${args[@]}" 2>/dev/null)
    lines=("${(@f)out}")
    last=${lines[-1]}
    if [[ $last != :<-> ]]; then
        __@NAME@_debug "_@NAME@: no directive in the answer"
        return 1
    fi
    directive=${last#:}
    lines[-1]=()
    __@NAME@_debug "_@NAME@: directive ${directive}"
    if (( directive & 1 )); then
        return 1
    fi

    for line in "${lines[@]}"; do
        if [[ $line == "_activeHelp_ "* ]]; then
            messages+=("${line#_activeHelp_ }")
            continue
        fi
        [[ -z $line ]] && continue
        value=${line%%$'\t'*}
        values+=("$value")
        # _describe reads "value:description"; a ":" inside the value is escaped.
        if [[ $line == *$'\t'* ]]; then
            candidates+=("${value//:/\\:}:${line#*$'\t'}")
        else
            candidates+=("${value//:/\\:}")
        fi
    done
    for line in "${messages[@]}"; do
        compadd -x "${line//\%/%%}"
    done

    # "--flag=value": the candidates and file names are for the part after "=".
    if [[ $PREFIX == -*=* ]]; then
        compset -P 1 '*='
    fi

    if (( directive & 8 )); then
        if (( ${#values} > 0 )); then
            _files -g "*.(${(j:|:)values})"
        else
            _files
        fi
        return
    fi
    if (( directive & 16 )); then
        if (( ${#values} == 1 )); then
            # -W takes the name of an array of directories.
            directory=("${values[1]}")
            _files -/ -W directory
        else
            _files -/
        fi
        return
    fi
    if (( ${#candidates} > 0 )); then
        (( directive & 2 )) && options+=(-S '')
        if (( directive & 32 )); then
            _describe -V completions candidates "${options[@]}"
        else
            _describe completions candidates "${options[@]}"
        fi
        return
    fi
    if (( directive & 4 )); then
        return 1
    fi
    _files
}

# Autoloaded by compinit, this file is the body of _@NAME@: the lines above only define the
# function, so the first Tab runs it here. Sourced, it must not run.
if [[ ${funcstack[1]:-} == _@NAME@ ]]; then
    _@NAME@ "$@"
fi
