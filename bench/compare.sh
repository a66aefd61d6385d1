#!/usr/bin/env bash
# Converts the same generated CSV files with tessaline-convert and with Miller, three runs each,
# and prints wall time, input MB/s and peak RSS per run, the best run of each, and the ratio.
# Then converts 2,000 small files with -j 1 and with -j 2, in pairs of runs, and prints the
# speed-up of the parallel run.
#   bench/compare.sh [RUNS] [all|miller|jobs]
# Builds the "bench" preset when needed and writes the inputs to bench/data/ when missing.
# MB is 10^6 bytes throughout. Targets: tessaline-convert at least 10 times faster than Miller
# in wall time, a peak RSS of at most 1.25 times the input plus 64 MB, and -j 2 at least 1.5
# times faster than -j 1 on the small files.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
part=${2:-all}
[[ $part =~ ^(all|miller|jobs)$ ]] || { echo "compare.sh: the part is all, miller or jobs, not $part" >&2; exit 2; }
build=$root/build/bench
data=$root/bench/data
convert=$build/src/cli/tessaline-convert
generate=$build/bench/tessaline-bench-gen

for tool in mlr /usr/bin/time cmake ninja; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing (tools/install-deps.sh --ci)" >&2; exit 1; }
done

cd "$root"
[[ -f $build/CMakeCache.txt ]] || cmake --preset bench >/dev/null
cmake --build "$build" --target tessaline-convert tessaline-bench-gen >/dev/null

mkdir -p "$data"
inputs=()
[[ $part == jobs ]] || for columns in 12 3; do
    input=$data/columns-$columns.csv
    if [[ ! -s $input ]]; then
        echo "Generating $input"
        "$generate" "$columns" 200 "$input.part" && mv "$input.part" "$input"
    fi
    inputs+=("$input")
done

out=$(mktemp -d "$data/out.XXXXXX")
trap 'rm -rf "$out"' EXIT

# run_once STDOUT COMMAND...: runs COMMAND with its standard output in STDOUT and prints
# "seconds peak_kbytes". The outputs are removed afterwards, so that no run pays for truncating
# the previous run's file.
run_once() {
    local stdout=$1
    shift
    local stats=$out/time.txt start end
    start=$(date +%s%N)
    if ! /usr/bin/time -v -o "$stats" "$@" >"$stdout"; then
        echo "compare.sh: failed: $*" >&2
        exit 1
    fi
    end=$(date +%s%N)
    rm -f "$out"/*.json
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$stats")
    awk -v ns=$((end - start)) -v kb="$rss" 'BEGIN { printf "%.3f %d\n", ns / 1e9, kb }'
}

# Other work on the machine shows in wall time: say how busy it was.
echo "$(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

status=0
for input in "${inputs[@]}"; do
    bytes=$(stat -c %s "$input")
    mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
    echo
    echo "== $(basename "$input"): $mb MB, $(wc -l <"$input") lines"
    printf '%-18s %4s %10s %10s %14s\n' tool run "wall s" "MB/s" "peak RSS MB"
    declare -A best=() rss=()
    for tool in tessaline-convert miller; do
        best[$tool]=""
        rss[$tool]=0
        for ((i = 1; i <= runs; i++)); do
            if [[ $tool == miller ]]; then
                read -r seconds kb < <(run_once "$out/miller.json" mlr --icsv --ojson cat "$input")
            else
                read -r seconds kb < <(run_once /dev/null "$convert" -q -o "$out" "$input")
            fi
            peak=$(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb * 1024 / 1e6 }')
            printf '%-18s %4d %10.3f %10.1f %14s\n' "$tool" "$i" "$seconds" \
                "$(awk -v mb="$mb" -v s="$seconds" 'BEGIN { print mb / s }')" "$peak"
            if [[ -z ${best[$tool]} ]] || awk -v a="$seconds" -v b="${best[$tool]}" 'BEGIN { exit !(a < b) }'; then
                best[$tool]=$seconds
            fi
            if awk -v a="$peak" -v b="${rss[$tool]}" 'BEGIN { exit !(a > b) }'; then
                rss[$tool]=$peak
            fi
        done
    done
    awk -v t="${best[tessaline-convert]}" -v m="${best[miller]}" -v mb="$mb" \
        -v rt="${rss[tessaline-convert]}" -v rm="${rss[miller]}" 'BEGIN {
        limit = 1.25 * mb + 64
        printf "best wall: tessaline-convert %.3f s (%.0f MB/s), Miller %.3f s (%.0f MB/s)\n", t, mb / t, m, mb / m
        printf "speed ratio Miller/tessaline-convert: %.1fx (target at least 10x): %s\n", m / t, (m / t >= 10 ? "met" : "NOT MET")
        printf "peak RSS: tessaline-convert %.1f MB, Miller %.1f MB; limit %.1f MB: %s\n", rt, rm, limit, (rt <= limit ? "met" : "NOT MET")
        exit !(m / t >= 10 && rt <= limit)
    }' || status=1
    unset best rss
done

[[ $part == miller ]] && exit $status

# Many small files, as a batch of a data pipeline brings them: one process converting them with
# one job, then with two, pair after pair, so that both see the same load.
small=$data/small-2000
if [[ ! -f $small/small-001999.csv ]]; then
    echo
    echo "Generating $small"
    rm -rf "$small" "$small.part" && mkdir -p "$small.part"
    "$generate" --files 2000 6 10 "$small.part" && mv "$small.part" "$small"
fi
small_mb=$(du -sb "$small" | awk '{ printf "%.1f", $1 / 1e6 }')
echo
echo "== 2000 small files, $small_mb MB: -j 1 against -j 2"
printf '%4s %10s %10s %8s\n' pair "-j 1 s" "-j 2 s" ratio
best1="" best2=""
for ((i = 1; i <= runs; i++)); do
    read -r one _ < <(run_once /dev/null "$convert" -q -j 1 -o "$out" "$small")
    read -r two _ < <(run_once /dev/null "$convert" -q -j 2 -o "$out" "$small")
    printf '%4d %10.3f %10.3f %7.2fx\n' "$i" "$one" "$two" "$(awk -v a="$one" -v b="$two" 'BEGIN { print a / b }')"
    if [[ -z $best1 ]] || awk -v a="$one" -v b="$best1" 'BEGIN { exit !(a < b) }'; then best1=$one; fi
    if [[ -z $best2 ]] || awk -v a="$two" -v b="$best2" 'BEGIN { exit !(a < b) }'; then best2=$two; fi
done
awk -v a="$best1" -v b="$best2" 'BEGIN {
    printf "best wall: -j 1 %.3f s, -j 2 %.3f s; speed-up %.2fx (target at least 1.5x): %s\n", a, b, a / b, (a / b >= 1.5 ? "met" : "NOT MET")
    exit !(a / b >= 1.5)
}' || status=1
exit $status
