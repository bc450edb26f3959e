# bash completion for hydrel-cli. The commands and each command's options are read from the
# program's own --help, so the completion always matches the installed version.

_hydrel_cli_commands() {
    "$1" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z0-9-]*\)  .*/\1/p'
}

_hydrel_cli_options() {
    "$1" "$2" --help 2>/dev/null | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u
}

_hydrel_cli() {
    local cur prev words cword
    _init_completion || return

    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$(_hydrel_cli_commands "${words[0]}") --help --version" \
            -- "$cur"))
        return
    fi
    case $prev in
        --port)
            # Serial ports, or tcp:HOST:PORT typed by hand.
            COMPREPLY=($(compgen -f -- "${cur:-/dev/tty}"))
            return
            ;;
        -o | --output)
            _filedir
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_hydrel_cli_options "${words[0]}" "${words[1]}")" \
            -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _hydrel_cli hydrel-cli
