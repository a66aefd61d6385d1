#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the bash completion of tessaline-convert on typed command lines and checks its replies.
#   completion-test.sh COMPLETION_FILE
set -uo pipefail
# shellcheck source=/dev/null
source "$(realpath "$1")"
compopt() { :; }
failures=0
# File names complete from the working folder: an empty one.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

# expect WORDS... : REPLY...: the words as bash splits them, the last one being completed.
expect() {
    local words=() reply=()
    while [[ $1 != ':' ]]; do words+=("$1"); shift; done
    shift
    COMP_WORDS=(tessaline-convert "${words[@]}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tessaline_convert
    reply=("${COMPREPLY[@]}")
    if [[ "${reply[*]}" != "$*" ]]; then
        echo "for: ${words[*]}: expected [$*], got [${reply[*]}]"
        failures=$((failures + 1))
    fi
}

expect --lit : --literal
expect --form : --format
expect --no : --no-header
expect --ty : --types
expect --em : --empty-null
expect --encoding koi : koi8-r koi8-u
expect --encoding=shift : --encoding=shift_jis
expect -d co : comma comma-space
expect --format '' : json jsonl layout
expect --format = js : json jsonl
expect --format = : json jsonl layout
expect --delimiter = se : semicolon
expect --format=js : --format=json --format=jsonl
expect --delimiter=t : --delimiter=tab
expect --comp : --compress
expect --compress '' : gzip zstd
expect --compress=z : --compress=zstd
expect -- --li : 
exit $((failures > 0))
