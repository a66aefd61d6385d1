#!/usr/bin/env bash
# Builds the "fuzz" preset (clang, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs the reader and transform target for SECONDS seconds from the committed seed corpus.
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

"$build/tests/fuzz/tessaline_fuzz_transform" "$work" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$here/transform.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1
