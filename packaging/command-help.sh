#!/usr/bin/env bash
# Writes the options of every hydrel-cli command, from each command's own --help, as a
# help2man include file, so the man page describes the commands and not only their list.
#   command-help.sh HYDREL_CLI OUTPUT
set -euo pipefail
program=$1 output=$2
commands=$("$program" --help | sed -n 's/^  \([a-z][a-z0-9-]*\)  .*/\1/p')
[ -n "$commands" ] || { echo "command-help.sh: $program --help lists no commands" >&2; exit 1; }
{
    echo '[COMMANDS]'
    for command in $commands; do
        [ "$command" != version ] || continue  # it takes no options
        echo ".SS $command"
        echo '.nf'
        # Roff reads a backslash as an escape and a leading dot or quote as a request.
        "$program" "$command" --help | sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
        echo '.fi'
    done
} >"$output"
