#!/usr/bin/env bash
# Builds the benchmarks in Release in build-bench/ and runs each, or only those named as arguments,
# with a throwaway PostgreSQL server for those that measure it (VELORA_PG_PORT chooses its port).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DVELORA_BENCH=ON >/dev/null
cmake --build "$root/build-bench" --target benchmarks -j"$(nproc)"
# shellcheck source=postgres-for-tests.sh
source "$root/scripts/postgres-for-tests.sh"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
if [ $# -eq 0 ]; then
    set -- $(cd "$root/build-bench/bench" && find . -maxdepth 1 -type f -executable -name 'bench_*' -printf '%f\n' | sort)
fi
for bench in "$@"; do
    echo "== $bench"
    "$root/build-bench/bench/$bench"
done
