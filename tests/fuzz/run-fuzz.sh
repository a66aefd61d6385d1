#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the "fuzz" preset (clang, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs the reader and transform target for SECONDS seconds from the committed seed corpus
# (tests/fuzz/make-corpus.py writes it: the samples and the test tables' inputs).
#   tests/fuzz/run-fuzz.sh SECONDS
# Inputs that break an invariant or crash are kept in build/fuzz/artifacts/.
set -euo pipefail

seconds=${1:?usage: tests/fuzz/run-fuzz.sh SECONDS}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "run-fuzz.sh: SECONDS must be a whole number" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/fuzz
build=$root/build/fuzz
cd "$root"

cmake --preset fuzz >/dev/null
# Only the core and the target: the rest of the project is not needed here.
cmake --build --preset fuzz --target tessaline_fuzz_transform

# Work on a copy, so that what the run discovers does not land in the committed corpus.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work/"
mkdir -p "$build/artifacts"

# Inputs may grow to 64 KiB, well past the target's small buffers; -len_control=20 lets them
# grow five times as soon as libFuzzer's default, while short inputs keep the runs quick.
"$build/tests/fuzz/tessaline_fuzz_transform" "$work" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -len_control=20 \
    -dict="$here/transform.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1
largest=$(find "$work" -type f -printf '%s\n' | sort -n | tail -1)
echo "run-fuzz.sh: corpus of $(find "$work" -type f | wc -l) inputs, the largest $largest bytes"
