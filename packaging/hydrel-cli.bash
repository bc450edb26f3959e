# bash completion for hydrel-cli. The commands and each command's options are read from the
# program's own --help, so the completion always matches the installed version.

_hydrel_cli_commands() {
    "$1" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z0-9-]*\)  .*/\1/p'
}

_hydrel_cli_options() {
    "$1" "$2" --help 2>/dev/null | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u
}

# The instrument options, which may also stand before the command's name.
_hydrel_cli_instrument_options="--port --baud --timeout --no-search --hard-break --yes"

_hydrel_cli() {
    local cur prev words cword
    _init_completion || return

    # The command is the first word that is neither an instrument option nor its value.
    local i command=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --port | --baud | --timeout) ((i++)) ;;
            -*) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $prev in
        --port)
            # Serial ports, or tcp:HOST:PORT typed by hand.
            COMPREPLY=($(compgen -f -- "${cur:-/dev/tty}"))
            return
            ;;
        -o | --output | --output-dir | --log | --command-file | --save)
            _filedir
            return
            ;;
    esac
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$(_hydrel_cli_commands "${words[0]}") --help --version \
            $_hydrel_cli_instrument_options" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_hydrel_cli_options "${words[0]}" "$command")" \
            -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _hydrel_cli hydrel-cli
