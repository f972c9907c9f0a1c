# bash completion for wavetool                             -*- shell-script -*-
# Commands, their options, ALSA device names (from `wavetool devices`), the TWave
# components of the form on the line, info's fields, and files.

# The PCM names `wavetool devices` lists: each unindented line's first word, as in
# `aplay -L`, without a mark.
_wavetool_devices()
{
    local line name
    while IFS= read -r line; do
        case $line in
            '' | [[:space:]]*) continue ;;
        esac
        name=${line%%[[:space:]]*}
        name=${name#\*}
        [[ -n $name ]] && printf '%s\n' "$name"
    done < <("$1" devices 2>/dev/null)
}

# A word as the shell will pass it: quotes and backslashes removed, a leading ~/ made
# $HOME/. Never evaluated: a word holding $ or ` is left as typed, so that completing a
# line runs nothing written on it.
_wavetool_dequote()
{
    local word=$1 out='' c quote='' i
    if [[ $word == *[\$\`]* ]]; then
        printf '%s' "$word"
        return
    fi
    [[ $word == '~/'* ]] && word=$HOME/${word#'~/'}
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote='' || out+=$c
        elif [[ $c == '\' ]]; then
            ((i++))
            c=${word:i:1}
            # Inside double quotes a backslash escapes only \ and ".
            [[ $quote == '"' && $c != [\\\"] ]] && out+='\'
            out+=$c
        elif [[ $c == '"' ]]; then
            [[ $quote ]] && quote='' || quote='"'
        elif [[ $c == "'" && -z $quote ]]; then
            quote="'"
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

_wavetool()
{
    local cur prev words cword split
    _init_completion -s || return

    local i cmd='' cmd_at=0
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            cmd=${words[i]} cmd_at=$i
            break
        fi
    done
    if [[ -z $cmd ]]; then
        COMPREPLY=($(compgen -W 'info embed extract convert play devices --help --version' -- "$cur"))
        return
    fi

    # After '--' every word is a file, whatever it starts with.
    for ((i = cmd_at + 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            [[ $cmd == devices ]] || _filedir
            return
        fi
    done

    local options='--help' takes_value=''
    case $cmd in
        info) options+=' --json -f --field' takes_value='-f --field' ;;
        embed) options+=' -o --text' takes_value='-o' ;;
        extract) options+=' -o --component' takes_value='-o --component' ;;
        play)
            options+=' --component --loop --once -D --device -q --quiet -v --volume'
            takes_value='--component -D --device -v --volume'
            ;;
        convert | devices) ;;
        *) return ;;
    esac

    case $prev in
        -f | --field)
            # What `wavetool info -f` takes; its error message lists the same.
            COMPREPLY=($(compgen -W 'AvgBytesPerSecond BitsPerSample BlockAlign Channels HasWaveData
                SamplesPerSecond WaveSize WaveLoadFile Loop Volume Left Top Encoding Duration WaveSizeHeld' \
                -- "$cur"))
            return
            ;;
        -D | --device)
            COMPREPLY=($(compgen -W '$(_wavetool_devices "$1")' -- "$cur"))
            return
            ;;
        --component)
            # The TWave components of the forms already on the line, as info lists them.
            local names='' w skip=''
            for ((i = cmd_at + 1; i < cword; i++)); do
                w=$(_wavetool_dequote "${words[i]}")
                if [[ -n $skip ]]; then
                    skip=''
                elif [[ " $takes_value " == *" $w "* ]]; then
                    skip=1
                elif [[ $w != -* && -f $w ]]; then
                    names+=" $("$1" info -- "$w" 2>/dev/null | sed -n 's/^\[\(.*\)\]$/\1/p')"
                fi
            done
            COMPREPLY=($(compgen -W '$names' -- "$cur"))
            return
            ;;
        -v | --volume)
            return
            ;;
        -o)
            _filedir
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    [[ $cmd == devices ]] && return
    # embed's NAME=FILE: the shell replaces only what follows the '=', a file.
    if [[ $cmd == embed && $cur == *=* && ${cur%%=*} != */* ]]; then
        cur=${cur#*=}
    fi
    _filedir
} &&
    complete -F _wavetool wavetool

# ex: filetype=sh
