#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the README's shell examples as written, from the repository's root, and checks what they
# print: every ```sh block runs in bash with -e and pipefail; where a plain ``` block follows it,
# the example must print exactly that. Blocks marked ```sh no-run (set-up, installing, network,
# clusters) are only shown.
#   tools/run-readme-examples.sh [BUILD_DIR]
# BUILD_DIR (default build/dev) stands in for the README's build/dev/, so that CI checks the
# examples against the tree it built. The examples write under /tmp, in names of their own.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/dev}
cd "$root" || exit 1
# GNU parallel asks once per user to be cited; the examples are no research.
export PARALLEL=--will-cite

blocks=() expected=()
current='' kind='' pending=-1
while IFS= read -r line; do
    if [[ -z $kind ]]; then
        case $line in
        '```sh') kind=run current='' ;;
        '```') [[ $pending -ge 0 ]] && kind=output current='' || kind=other ;;
        '```'*) kind=other ;;
        '') ;;
        *) pending=-1 ;;
        esac
        continue
    fi
    if [[ $line == '```' ]]; then
        case $kind in
        run) blocks+=("$current") expected+=('') pending=$((${#blocks[@]} - 1)) ;;
        output) expected[pending]=$current pending=-1 ;;
        other) pending=-1 ;;
        esac
        kind=''
        continue
    fi
    current+=$line$'\n'
done <README.md

failures=0
for i in "${!blocks[@]}"; do
    script=${blocks[i]//build\/dev\//$build/}
    printed=$(bash -e -o pipefail -c "$script" 2>/tmp/readme-example-stderr.txt)
    status=$?
    first=$(head -n1 <<<"${blocks[i]}")
    if [[ $status -ne 0 ]]; then
        echo "example $((i + 1)) ($first) failed with status $status:"
        cat /tmp/readme-example-stderr.txt
        failures=$((failures + 1))
    elif [[ -n ${expected[i]} && $printed$'\n' != "${expected[i]}" ]]; then
        echo "example $((i + 1)) ($first) printed:"
        echo "$printed"
        echo "instead of:"
        printf '%s' "${expected[i]}"
        failures=$((failures + 1))
    else
        echo "example $((i + 1)) ($first): ok"
    fi
done
rm -f /tmp/readme-example-stderr.txt
echo "${#blocks[@]} examples, $failures failed"
exit $((failures > 0))
