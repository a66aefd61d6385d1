#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, testing and running Tessaline need.
#   tools/install-deps.sh           build, run and test
#   tools/install-deps.sh --ci      also the fuzzer's clang, the benchmark tools and the packaging checks' tools
# libqt6svg6 holds the plugins through which Qt draws the program's icon; zlib, zstd, bzip2 and xz
# read compressed inputs and write compressed results; python3 and parallel run the README's
# examples. zstd (the program) times compressed inputs in bench/compare-formats.sh.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev libqt6svg6
    zlib1g-dev libzstd-dev libbz2-dev liblzma-dev
    libgtest-dev libgmock-dev
    fonts-liberation
    python3 parallel
)
if [[ "${1:-}" == "--ci" ]]; then
    packages+=(clang libclang-rt-14-dev libbenchmark-dev miller time zstd desktop-file-utils appstream dpkg-dev file lintian)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
