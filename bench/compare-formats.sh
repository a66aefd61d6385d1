#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the standard JSON output of tessaline-convert on the inputs of bench/compare.sh, which
# builds the "bench" preset and generates them, and calls this script at its end, and on a file
# of 12 columns with about one field in four quoted (generated here into bench/data/ when missing):
#   bench/compare-formats.sh [RUNS] [all|compressed]
# Per input: the layout, the layout with --quoted, --format json --literal, --format json (quoted
# fields) and Miller (mlr --icsv --ojson cat), each in turn, RUNS times over (3 by default), with
# wall time and peak RSS per run and the best of each. Targets: json at least 10 times faster than Miller,
# json --literal at most 1.2 times the time of the layout (on the unquoted inputs: with quotes in
# the text, JSON escapes each of them), quoted fields at most 1.3 times the time without (layout
# --quoted against the layout, json against json --literal), and a peak RSS of at most 64 MB for
# both JSON runs; and json --types at most 1.1 times the time of json, with json --encoding
# windows-1251 shown beside it without a target. MB is 10^6 bytes.
# Then the two unquoted inputs compressed with gzip and with zstd (made once, beside the input):
# the program reading the compressed file against the same data decompressed by the tool in a
# pipe, which must take at least as long.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
part=${2:-all}
[[ $part =~ ^(all|compressed)$ ]] || { echo "compare-formats.sh: the part is all or compressed, not $part" >&2; exit 2; }
convert=$root/build/bench/src/cli/tessaline-convert
generate=$root/build/bench/bench/tessaline-bench-gen
data=$root/bench/data
quoted=$data/quoted-12.csv
inputs=("$data/columns-12.csv" "$data/columns-3.csv" "$quoted")

for tool in gzip zstd; do
    command -v "$tool" >/dev/null || { echo "compare-formats.sh: $tool is missing (tools/install-deps.sh --ci)" >&2; exit 1; }
done
if [[ ! -s $quoted && -x $generate ]]; then
    echo "Generating $quoted"
    "$generate" 12 200 "$quoted.part" 4 && mv "$quoted.part" "$quoted"
fi
for needed in "$convert" "${inputs[@]}"; do
    [[ -s $needed ]] || { echo "compare-formats.sh: $needed is missing: run bench/compare.sh first" >&2; exit 1; }
done

# The results go to memory when /dev/shm takes them, so that no run waits for the disk to write
# back an earlier one's.
outroot=$data
[[ -d /dev/shm && -w /dev/shm ]] && outroot=/dev/shm
out=$(mktemp -d "$outroot/tessaline-formats.XXXXXX")
trap 'rm -rf "$out"' EXIT

# once NAME STDOUT COMMAND...: runs COMMAND with its standard output in STDOUT, prints the run
# (number $run) and keeps the best wall time in best[NAME] and the highest peak in peak[NAME].
# The results are removed after each run, so that no run pays for truncating the previous one's.
# The commands that a target compares take turns, run after run, so that a slow spell of the
# machine falls on all of them alike.
declare -A best peak
once() {
    local name=$1 stdout=$2 start end seconds kb mb
    shift 2
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$out/time.txt" "$@" >"$stdout" ||
        { echo "compare-formats.sh: failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    rm -f "$out"/*.json
    read -r kb <"$out/time.txt"
    seconds=$(awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }')
    mb=$(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb * 1024 / 1e6 }')
    printf '%-22s %4d %10.3f %14s\n' "$name" "$run" "$seconds" "$mb"
    if [[ -z ${best[$name]:-} ]] || awk -v a="$seconds" -v b="${best[$name]}" 'BEGIN { exit !(a < b) }'; then
        best[$name]=$seconds
    fi
    if [[ -z ${peak[$name]:-} ]] || awk -v a="$mb" -v b="${peak[$name]}" 'BEGIN { exit !(a > b) }'; then
        peak[$name]=$mb
    fi
}

echo
echo "Standard JSON: $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for input in "${inputs[@]}"; do
    [[ $part == all ]] || break
    echo
    echo "== $(basename "$input"): $(awk -v b="$(stat -c %s "$input")" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
    printf '%-22s %4s %10s %14s\n' run "#" "wall s" "peak RSS MB"
    best=() peak=()
    for ((run = 1; run <= runs; run++)); do
        once layout /dev/null "$convert" -q --format layout -o "$out" "$input"
        once "layout --quoted" /dev/null "$convert" -q --format layout --quoted -o "$out" "$input"
        once "json --literal" /dev/null "$convert" -q --format json --literal -o "$out" "$input"
        once json /dev/null "$convert" -q --format json -o "$out" "$input"
        once "json --types" /dev/null "$convert" -q --format json --types -o "$out" "$input"
        once "json --encoding" /dev/null "$convert" -q --format json --encoding windows-1251 -o "$out" "$input"
        once miller "$out/miller.json" mlr --icsv --ojson cat "$input"
    done
    plain=$([[ $input == "$quoted" ]] && echo 0 || echo 1)
    awk -v plain="$plain" -v l="${best[layout]}" -v lq="${best[layout --quoted]}" -v j="${best[json --literal]}" -v q="${best[json]}" -v m="${best[miller]}" \
        -v t="${best[json --types]}" -v e="${best[json --encoding]}" \
        -v pj="${peak[json --literal]}" -v pq="${peak[json]}" 'BEGIN {
        printf "best wall: layout %.3f s, layout --quoted %.3f s, json --literal %.3f s, json (quoted fields) %.3f s, Miller %.3f s\n", l, lq, j, q, m
        printf "Miller / json: %.1fx (target at least 10x): %s\n", m / q, (m / q >= 10 ? "met" : "NOT MET")
        literal_ok = !plain || j / l <= 1.2
        printf "json --literal / layout: %.2f (target at most 1.2%s): %s\n", j / l, (plain ? "" : ", not for quoted text"), (literal_ok ? "met" : "NOT MET")
        printf "layout --quoted / layout: %.2f, json / json --literal: %.2f (targets at most 1.3): %s\n", lq / l, q / j, (lq / l <= 1.3 && q / j <= 1.3 ? "met" : "NOT MET")
        printf "json --types / json: %.2f (target at most 1.1): %s\n", t / q, (t / q <= 1.1 ? "met" : "NOT MET")
        printf "json --encoding windows-1251 / json: %.2f\n", e / q
        printf "peak RSS: json --literal %.1f MB, json %.1f MB (limit 64 MB): %s\n", pj, pq, (pj <= 64 && pq <= 64 ? "met" : "NOT MET")
        exit !(m / q >= 10 && literal_ok && lq / l <= 1.3 && q / j <= 1.3 && t / q <= 1.1 && pj <= 64 && pq <= 64)
    }' || status=1
done

echo
echo "Compressed input: the program reading it against the tool decompressing it in a pipe"
for input in "${inputs[@]:0:2}"; do
    for pair in gzip:gz zstd:zst; do
        tool=${pair%:*}
        packed=$input.${pair#*:}
        [[ -s $packed ]] || "$tool" -c <"$input" >"$packed"
        echo
        echo "== $(basename "$packed"): $(awk -v b="$(stat -c %s "$packed")" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
        printf '%-22s %4s %10s %14s\n' run "#" "wall s" "peak RSS MB"
        best=() peak=()
        for ((run = 1; run <= runs; run++)); do
            once "$tool file" /dev/null "$convert" -q -o "$out" "$packed"
            once "$tool pipe" "$out/piped.json" bash -c '"$1" -dc "$2" | "$3" -q -' _ "$tool" "$packed" "$convert"
        done
        awk -v t="$tool" -v f="${best["$tool file"]}" -v p="${best["$tool pipe"]}" 'BEGIN {
            printf "best wall: %s file %.3f s, %s -dc | tessaline-convert - %.3f s\n", t, f, t, p
            printf "file / pipe: %.2f (target at most 1): %s\n", f / p, (f <= p ? "met" : "NOT MET")
            exit !(f <= p)
        }' || status=1
    done
done
exit $status
