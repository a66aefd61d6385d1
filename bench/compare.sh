#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts the same generated CSV files with tessaline-convert, with the reference writer
# (bench/ReferenceWriter.cpp: a plain single-threaded streaming writer of the same layout; set
# REFERENCE_SOURCE to build another single-file writer with the same command line) and with
# Miller, in turn within each run, and prints wall time, input MB/s and peak RSS per run, the
# median of the paired ratios, and the best run of each.
#   bench/compare.sh [RUNS] [all|miller|jobs]   (miller: only the large files; jobs: only -j)
# Builds the "bench" preset when needed and writes the inputs to bench/data/ when missing.
# MB is 10^6 bytes throughout. Targets: tessaline-convert at least 0.95 times the reference's
# speed (median of paired runs) and at least 10 times Miller's, with a peak RSS of at most 64 MB;
# 64 MB also on a generated 3 GB file, and 64 MB plus twice the header on a 100 MB header of empty
# keys, in the layout and with --format json --quoted (BIG=1 runs these; they need about 12 GB of
# disk). Then converts 2,000 small files
# with -j 1 and with -j 2, in pairs of runs, and prints the speed-up of the parallel run (target
# at least 1.5x).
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
cmake --build "$build" --target tessaline-convert tessaline-bench-gen tessaline-bench-reference >/dev/null
reference=$build/bench/tessaline-bench-reference
if [[ -n ${REFERENCE_SOURCE:-} ]]; then
    reference=$build/bench/reference-from-source
    g++ -O2 -std=c++17 -o "$reference" "$REFERENCE_SOURCE"
fi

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

# The results go to memory when /dev/shm takes them, so that no run waits for the disk to write
# back an earlier one's.
outroot=$data
[[ -d /dev/shm && -w /dev/shm ]] && outroot=/dev/shm
out=$(mktemp -d "$outroot/tessaline-compare.XXXXXX")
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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status=0
for input in "${inputs[@]}"; do
    bytes=$(stat -c %s "$input")
    mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
    echo
    echo "== $(basename "$input"): $mb MB, $(wc -l <"$input") lines"
    printf '%-18s %4s %10s %10s %14s\n' tool run "wall s" "MB/s" "peak RSS MB"
    # The two writers agree byte for byte, or the race means nothing.
    mkdir -p "$out/check-reference" "$out/check-convert"
    "$reference" -o "$out/check-reference" "$input"
    "$convert" -q --format layout -o "$out/check-convert" "$input"
    cmp -s "$out"/check-{reference,convert}/"$(basename "${input%.*}").json" ||
        { echo "compare.sh: the reference and tessaline-convert disagree on $input" >&2; exit 1; }
    rm -rf "$out"/check-{reference,convert}
    declare -A best=() rss=()
    ratios_reference=() ratios_miller=()
    for ((i = 1; i <= runs; i++)); do
        declare -A wall=()
        for tool in tessaline-convert reference miller; do
            case $tool in
            miller) read -r seconds kb < <(run_once "$out/miller.json" mlr --icsv --ojson cat "$input") ;;
            reference) read -r seconds kb < <(run_once /dev/null "$reference" -o "$out" "$input") ;;
            *) read -r seconds kb < <(run_once /dev/null "$convert" -q --format layout -o "$out" "$input") ;;
            esac
            wall[$tool]=$seconds
            peak=$(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb * 1024 / 1e6 }')
            printf '%-18s %4d %10.3f %10.1f %14s\n' "$tool" "$i" "$seconds" \
                "$(awk -v mb="$mb" -v s="$seconds" 'BEGIN { print mb / s }')" "$peak"
            if [[ -z ${best[$tool]:-} ]] || awk -v a="$seconds" -v b="${best[$tool]}" 'BEGIN { exit !(a < b) }'; then
                best[$tool]=$seconds
            fi
            if awk -v a="$peak" -v b="${rss[$tool]:-0}" 'BEGIN { exit !(a > b) }'; then
                rss[$tool]=$peak
            fi
        done
        ratios_reference+=("$(awk -v r="${wall[reference]}" -v t="${wall[tessaline-convert]}" 'BEGIN { print r / t }')")
        ratios_miller+=("$(awk -v m="${wall[miller]}" -v t="${wall[tessaline-convert]}" 'BEGIN { print m / t }')")
        unset wall
    done
    speed_reference=$(printf '%s\n' "${ratios_reference[@]}" | median)
    speed_miller=$(printf '%s\n' "${ratios_miller[@]}" | median)
    awk -v t="${best[tessaline-convert]}" -v r="${best[reference]}" -v m="${best[miller]}" -v mb="$mb" \
        -v sr="$speed_reference" -v sm="$speed_miller" \
        -v rt="${rss[tessaline-convert]}" -v rr="${rss[reference]}" -v rm="${rss[miller]}" 'BEGIN {
        printf "best wall: tessaline-convert %.3f s (%.0f MB/s), reference %.3f s (%.0f MB/s), Miller %.3f s (%.0f MB/s)\n", t, mb / t, r, mb / r, m, mb / m
        printf "speed relative to the reference (median of paired runs): %.2fx (target at least 0.95x): %s\n", sr, (sr >= 0.95 ? "met" : "NOT MET")
        printf "speed relative to Miller (median of paired runs): %.1fx (target at least 10x): %s\n", sm, (sm >= 10 ? "met" : "NOT MET")
        printf "peak RSS: tessaline-convert %.1f MB, reference %.1f MB, Miller %.1f MB; limit 64 MB: %s\n", rt, rr, rm, (rt <= 64 ? "met" : "NOT MET")
        exit !(sr >= 0.95 && sm >= 10 && rt <= 64)
    }' || status=1
    unset best rss
done

# Memory on inputs too large to hold: a 3 GB file, and a 100 MB header of empty keys.
if [[ ${BIG:-0} == 1 ]]; then
    big=$data/big-3g.csv
    [[ -s $big ]] || { echo "Generating $big"; "$generate" 12 3000 "$big.part" && mv "$big.part" "$big"; }
    header=$data/header-100m.csv
    if [[ ! -s $header ]]; then
        echo "Generating $header"
        { head -c 100000000 /dev/zero | tr '\0' ','; printf '\n1,2,3\n'; } >"$header.part" && mv "$header.part" "$header"
    fi
    echo
    for run in "$big" "$header" "json $big" "json $header"; do
        input=${run#json }
        format=(--format layout)
        [[ $run == json* ]] && format=(--format json --quoted)
        read -r seconds kb < <(run_once /dev/null "$convert" -q "${format[@]}" -o "$out" "$input")
        awk -v f="${format[*]:+${format[*]} }$(basename "$input")" -v s="$seconds" -v kb="$kb" -v h="$([[ $input == "$header" ]] && echo 100 || echo 0)" 'BEGIN {
            peak = kb * 1024 / 1e6; limit = 64 + 2 * h
            printf "%s: %.3f s, peak RSS %.1f MB; limit %d MB: %s\n", f, s, peak, limit, (peak <= limit ? "met" : "NOT MET")
            exit !(peak <= limit)
        }' || status=1
    done
fi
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
    read -r one _ < <(run_once /dev/null "$convert" -q --format layout -j 1 -o "$out" "$small")
    read -r two _ < <(run_once /dev/null "$convert" -q --format layout -j 2 -o "$out" "$small")
    printf '%4d %10.3f %10.3f %7.2fx\n' "$i" "$one" "$two" "$(awk -v a="$one" -v b="$two" 'BEGIN { print a / b }')"
    if [[ -z $best1 ]] || awk -v a="$one" -v b="$best1" 'BEGIN { exit !(a < b) }'; then best1=$one; fi
    if [[ -z $best2 ]] || awk -v a="$two" -v b="$best2" 'BEGIN { exit !(a < b) }'; then best2=$two; fi
done
awk -v a="$best1" -v b="$best2" 'BEGIN {
    printf "best wall: -j 1 %.3f s, -j 2 %.3f s; speed-up %.2fx (target at least 1.5x): %s\n", a, b, a / b, (a / b >= 1.5 ? "met" : "NOT MET")
    exit !(a / b >= 1.5)
}' || status=1

# Standard JSON and quoted fields, on the same inputs.
"$root/bench/compare-formats.sh" "$runs" || status=1
exit $status
