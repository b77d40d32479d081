#!/usr/bin/env bash
# Configures and builds. Without an argument: everything, tests included, in Debug into build/
# (programs in build/bin, tests in build/tests); the benchmarks are compiled there too, so a change that
# breaks one is caught, though they are measured only in their own Release build (run-bench.sh). With "release": the programs alone, optimised, into
# build-release/ (what run-board.sh runs and package.sh packages).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case "${1:-debug}" in
    debug) folder=build options=(-DCMAKE_BUILD_TYPE=Debug -DVELORA_BENCH=ON) ;;
    release)
        # Debian's flags for an optimised build, hardening included (its optimisation level too).
        folder=build-release
        flags() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
        options=(-DCMAKE_BUILD_TYPE=Release -DVELORA_TESTS=OFF -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG
                 "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)"
                 "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)") ;;
    *) echo "usage: build.sh [release]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/$folder" "${options[@]}" >/dev/null
cmake --build "$root/$folder" -j"$(nproc)"
