#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the standard JSON output of tessaline-convert on the inputs of bench/compare.sh, which
# builds the "bench" preset and generates them, and calls this script at its end:
#   bench/compare-formats.sh [RUNS]
# Per input: the layout, --format json --literal, --format json (quoted fields), json --types,
# json --encoding windows-1251 and Miller (mlr --icsv --ojson cat), RUNS times each (3 by
# default), with wall time and peak RSS per run and the best of each.
# Targets: json at least 10 times faster than Miller, json --literal at most 1.2 times the time of
# the layout, json --types at most 1.1 times the time of json, and a peak RSS of at most 64 MB for
# both JSON runs. The named encoding is shown beside json, without a target. MB is 10^6 bytes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
convert=$root/build/bench/src/cli/tessaline-convert
data=$root/bench/data
inputs=("$data/columns-12.csv" "$data/columns-3.csv")

for needed in "$convert" "${inputs[@]}"; do
    [[ -s $needed ]] || { echo "compare-formats.sh: $needed is missing: run bench/compare.sh first" >&2; exit 1; }
done

out=$(mktemp -d "$data/formats.XXXXXX")
trap 'rm -rf "$out"' EXIT

# best_of NAME STDOUT COMMAND...: runs COMMAND RUNS times with its standard output in STDOUT,
# prints each run and keeps the best wall time in best[NAME] and the highest peak in peak[NAME].
# The results are removed after each run, so that no run pays for truncating the previous one's.
declare -A best peak
best_of() {
    local name=$1 stdout=$2 seconds kb mb
    shift 2
    : >"$out/runs.txt"
    for ((run = 1; run <= runs; run++)); do
        /usr/bin/time -f "%e %M" -o "$out/time.txt" "$@" >"$stdout" ||
            { echo "compare-formats.sh: failed: $*" >&2; exit 1; }
        rm -f "$out"/*.json
        read -r seconds kb <"$out/time.txt"
        mb=$(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb * 1024 / 1e6 }')
        printf '%-22s %4d %10.2f %14s\n' "$name" "$run" "$seconds" "$mb"
        echo "$seconds $mb" >>"$out/runs.txt"
    done
    read -r "best[$name]" "peak[$name]" < <(awk 'NR == 1 || $1 < s { s = $1 } $2 > p { p = $2 } END { print s, p }' "$out/runs.txt")
}

echo
echo "Standard JSON: $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for input in "${inputs[@]}"; do
    echo
    echo "== $(basename "$input"): $(awk -v b="$(stat -c %s "$input")" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
    printf '%-22s %4s %10s %14s\n' run "#" "wall s" "peak RSS MB"
    best_of layout /dev/null "$convert" -q --format layout -o "$out" "$input"
    best_of "json --literal" /dev/null "$convert" -q --format json --literal -o "$out" "$input"
    best_of json /dev/null "$convert" -q --format json -o "$out" "$input"
    best_of "json --types" /dev/null "$convert" -q --format json --types -o "$out" "$input"
    best_of "json --encoding" /dev/null "$convert" -q --format json --encoding windows-1251 -o "$out" "$input"
    best_of miller "$out/miller.json" mlr --icsv --ojson cat "$input"
    awk -v l="${best[layout]}" -v j="${best[json --literal]}" -v q="${best[json]}" -v m="${best[miller]}" \
        -v t="${best[json --types]}" -v e="${best[json --encoding]}" \
        -v pj="${peak[json --literal]}" -v pq="${peak[json]}" 'BEGIN {
        printf "best wall: layout %.2f s, json --literal %.2f s, json (quoted fields) %.2f s, Miller %.2f s\n", l, j, q, m
        printf "Miller / json: %.1fx (target at least 10x): %s\n", m / q, (m / q >= 10 ? "met" : "NOT MET")
        printf "json --literal / layout: %.2f (target at most 1.2): %s\n", j / l, (j / l <= 1.2 ? "met" : "NOT MET")
        printf "json --types / json: %.2f (target at most 1.1): %s\n", t / q, (t / q <= 1.1 ? "met" : "NOT MET")
        printf "json --encoding windows-1251 / json: %.2f\n", e / q
        printf "peak RSS: json --literal %.1f MB, json %.1f MB (limit 64 MB): %s\n", pj, pq, (pj <= 64 && pq <= 64 ? "met" : "NOT MET")
        exit !(m / q >= 10 && j / l <= 1.2 && t / q <= 1.1 && pj <= 64 && pq <= 64)
    }' || status=1
done
exit $status
