# fish completion for @NAME@@PADDING@ -*- shell-script -*-

function __@ID@_debug
    if test -n "$BASH_COMP_DEBUG_FILE"
        echo "$argv" >> "$BASH_COMP_DEBUG_FILE"
    end
end

# The program's answer for the command line up to the cursor: one line per candidate
# ("value<tab>description"), then ":" and the directive. The program as typed (a path,
# "~/bin/...", a function) is the one asked; every word goes to it as typed.
function __@ID@_perform_completion
    set -l words (commandline -opc)
    set -l program (string replace -r -- '^~(?=/|$)' "$HOME" $words[1])
    if not type -q -- $program
        __@ID@_debug "no program $program"
        return
    end
    set -l request "@ACTIVE_HELP@=0 "(string escape -- $program)" __complete"
    for word in $words[2..-1]
        set request "$request "(string escape -- $word)
    end
    set request "$request "(string escape -- (commandline -ct))
    __@ID@_debug "request: $request"

    set -l answer (eval $request 2>/dev/null)
    while test (count $answer) -gt 0; and test -z "$answer[-1]"
        set -e answer[-1]
    end
    __@ID@_debug "answer: $answer"
    printf '%s\n' $answer
end

# Every registration below needs the answer; the program is asked once per completion, and the
# last registration fish looks at forgets the answer again.
function __@ID@_answer
    set -l line (commandline -c)
    if not set -q __@ID@_answer_cache; or test "$__@ID@_answer_line" != "$line"
        set -g __@ID@_answer_line $line
        set -g __@ID@_answer_cache (__@ID@_perform_completion)
    end
    printf '%s\n' $__@ID@_answer_cache
end

function __@ID@_forget_answer
    set -e __@ID@_answer_cache
    set -e __@ID@_answer_line
    return 1
end

# The directive of the answer, empty when the program gave none.
function __@ID@_directive
    set -l answer (__@ID@_answer)
    set -l directive (string sub -s 2 -- "$answer[-1]")
    if string match -qr -- '^:[0-9]+$' "$answer[-1]"
        echo $directive
    end
end

# Whether bit (1 error, 2 no blank, 4 no file names, 8 file extensions, 16 directories, 32 keep
# order) is set in directive.
function __@ID@_has_bit -a directive bit
    test -n "$directive"; and test (math "floor($directive / $bit) % 2") -eq 1
end

function __@ID@_keeps_order
    set -l directive (__@ID@_directive)
    __@ID@_has_bit "$directive" 32
end

# Fills __@ID@_comp_results with the candidates. Fails when fish should complete file names
# instead: an error or no answer, file extensions or directories asked for, or no candidate
# while file names are allowed.
function __@ID@_prepare_completions
    set -e __@ID@_comp_results
    set -l directive (__@ID@_directive)
    if test -z "$directive"; or __@ID@_has_bit $directive 1
        return 1
    end
    if __@ID@_has_bit $directive 8; or __@ID@_has_bit $directive 16
        return 1
    end

    set -l lines (__@ID@_answer)
    set -e lines[-1]
    set -l candidates
    for line in $lines
        if test -n "$line"; and not string match -q -- '_activeHelp_ *' $line
            set -a candidates $line
        end
    end
    if test (count $candidates) -eq 0
        if __@ID@_has_bit $directive 4
            set -g __@ID@_comp_results
            return 0
        end
        return 1
    end

    # After "--flag=" fish matches whole words: the candidates keep the flag in front.
    set -l current (commandline -ct)
    if string match -qr -- '^-[^=]*=' $current
        set -l flag (string replace -r -- '=.*' '=' $current)
        set candidates $flag$candidates
    end

    # A single candidate gets a longer twin, so that fish inserts the common part without a blank
    # (it adds none after these characters anyway).
    if __@ID@_has_bit $directive 2; and test (count $candidates) -eq 1
        set -l value (string split -f1 -- \t $candidates[1])
        if not string match -qr -- '[@=/:.,]$' $value
            set -a candidates "$value."
        end
    end
    set -g __@ID@_comp_results $candidates
    return 0
end

# Completions defined before (another script, or this one loaded by fish already) go first.
complete --do-complete "@NAME@ " >/dev/null 2>&1
complete -c @NAME@ -e

# fish looks at the registrations from the last one added to the first.
complete -c @NAME@ -n '__@ID@_forget_answer'
complete -c @NAME@ -n 'not __@ID@_keeps_order; and __@ID@_prepare_completions' -f -a '$__@ID@_comp_results'
complete -c @NAME@ -n '__@ID@_keeps_order; and __@ID@_prepare_completions' -f -k -a '$__@ID@_comp_results'
