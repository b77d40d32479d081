#!/usr/bin/env bash
# Configures and builds. Without an argument: everything, tests included, in Debug into build/
# (programs in build/bin, tests in build/tests); the benchmarks are compiled there too, so a change that
# breaks one is caught, though they are measured only in their own Release build (run-bench.sh). With "release": the programs alone, optimised, into
# build-release/ (what run-board.sh runs and package.sh packages).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case "${1:-debug}" in
    debug) folder=build options=(-DCMAKE_BUILD_TYPE=Debug -DVELORA_BENCH=ON) ;;
    release) folder=build-release options=(-DCMAKE_BUILD_TYPE=Release -DVELORA_TESTS=OFF) ;;
    *) echo "usage: build.sh [release]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/$folder" "${options[@]}" >/dev/null
cmake --build "$root/$folder" -j"$(nproc)"
