#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of tessaline-convert where it must stay bounded, on inputs that it writes to
# bench/data/ when missing:
#   bench/compare-memory.sh
# - Huge headers, in every format, with and without --quoted: one of distinct short keys (every
#   string of one to four letters and digits, 74.8 MB) and one of numbered keys (k1, k2 …, 100 MB;
#   500 MB with BIG=1). Limit: 64 MiB plus twice the header's bytes.
# - Many jobs, in the layout and in JSON: 64 files of 4 MB with -j 64 (limit 96 MiB) and 1024 files
#   of 1 MB with -j 1024 (limit 160 MiB).
# Builds the "bench" preset when needed. MiB is 2^20 bytes, MB 10^6 bytes; peak RSS is what
# /usr/bin/time reports. Needs about 2 GB of disk (2.5 GB more with BIG=1).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
data=$root/bench/data
convert=$build/src/cli/tessaline-convert
generate=$build/bench/tessaline-bench-gen

cd "$root"
[[ -f $build/CMakeCache.txt ]] || cmake --preset bench >/dev/null
cmake --build "$build" --target tessaline-convert tessaline-bench-gen >/dev/null

mkdir -p "$data"
short=$data/header-short.csv
numbered=$data/header-numbered-$([[ ${BIG:-0} == 1 ]] && echo 500 || echo 100).csv
[[ -s $short ]] || { echo "Generating $short"; "$generate" --header short 100 "$short.part" && mv "$short.part" "$short"; }
if [[ ! -s $numbered ]]; then
    echo "Generating $numbered"
    megabytes=${numbered##*-}
    "$generate" --header numbered "${megabytes%.csv}" "$numbered.part" && mv "$numbered.part" "$numbered"
fi
for files in 64:4000 1024:1000; do
    folder=$data/jobs-${files%:*}
    if [[ ! -f $folder/small-$(printf '%06d' $((${files%:*} - 1))).csv ]]; then
        echo "Generating $folder"
        rm -rf "$folder" "$folder.part" && mkdir -p "$folder.part"
        "$generate" --files "${files%:*}" 12 "${files#*:}" "$folder.part" && mv "$folder.part" "$folder"
    fi
done

out=$(mktemp -d "$data/memory.XXXXXX")
trap 'rm -rf "$out"' EXIT

echo "Peak memory: $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-48s %10s %12s %10s\n' run "wall s" "peak MiB" "limit MiB"
status=0
# measure LIMIT_MIB NAME ARGS...: one run of tessaline-convert with ARGS, results into $out.
measure() {
    local limit=$1 name=$2 seconds kb
    shift 2
    /usr/bin/time -f "%e %M" -o "$out/time.txt" "$convert" -q -o "$out" "$@" >/dev/null ||
        { echo "compare-memory.sh: failed: $*" >&2; exit 1; }
    find "$out" -name '*.json*' -delete
    read -r seconds kb <"$out/time.txt"
    awk -v n="$name" -v s="$seconds" -v kb="$kb" -v l="$limit" 'BEGIN {
        peak = kb / 1024
        printf "%-48s %10.2f %12.1f %10.1f %s\n", n, s, peak, l, (peak <= l ? "met" : "NOT MET")
        exit !(peak <= l)
    }' || status=1
}

for input in "$short" "$numbered"; do
    header=$(head -n 1 "$input" | wc -c)
    limit=$(awk -v h="$header" 'BEGIN { printf "%.1f", 64 + 2 * (h - 1) / 1048576 }')
    for format in layout json jsonl; do
        for quoted in "" --quoted; do
            measure "$limit" "$(basename "$input") $format $quoted" --format "$format" $quoted "$input"
        done
    done
done
for format in layout json; do
    measure 96 "64 files, -j 64, $format" --format "$format" -j 64 "$data/jobs-64"
    measure 160 "1024 files, -j 1024, $format" --format "$format" -j 1024 "$data/jobs-1024"
done
exit $status
