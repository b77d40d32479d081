#!/usr/bin/env bash
# Measures two commits against each other on this machine in one run: builds the benchmarks of each in a
# git worktree of its own (Release, folder build-compare/), then runs the named benchmarks of both in
# turn, before and after alternating which goes first each round, on one throwaway PostgreSQL server
# (VELORA_PG_PORT chooses its port), and prints each table labelled with its commit.
#
#   bash scripts/bench-before-after.sh [--before REV] [--after REV] [--rounds N] [BENCH[:ARG,ARG...]]...
#
# REVs default to HEAD~1 and HEAD; BENCHes to bench_responsiveness and bench_slowlink; ARGs go to the
# benchmark (bench_responsiveness:sqlite,10000 measures SQLite at 10,000 cards only). The tables are also
# kept in build-compare/results-<time>/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
before=HEAD~1
after=HEAD
rounds=1
benches=()
while [ $# -gt 0 ]; do
    case "$1" in
        --before) before=$2; shift 2 ;;
        --after) after=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        -h|--help) sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option: $1" >&2; exit 2 ;;
        *) benches+=("$1"); shift ;;
    esac
done
[ ${#benches[@]} -gt 0 ] || benches=(bench_responsiveness bench_slowlink)

bash "$root/scripts/install-deps.sh"
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
compare="$root/build-compare"
mkdir -p "$compare/trees"

# Builds the benchmarks of a commit; prints the folder that holds them.
build_commit() {
    local commit=$1 tree="$compare/trees/$1"
    if [ ! -e "$tree/.git" ]; then
        git -C "$root" worktree add --detach "$tree" "$commit" >&2
    fi
    cmake -S "$tree" -B "$tree/build-bench" -DCMAKE_BUILD_TYPE=Release -DVELORA_BENCH=ON >/dev/null
    nice cmake --build "$tree/build-bench" --target benchmarks -j"$(nproc)" >&2
    echo "$tree/build-bench/bench"
}

declare -A label folder
for side in before after; do
    rev=${!side}
    commit=$(git -C "$root" rev-parse --verify "$rev^{commit}")
    label[$side]="$side ($(git -C "$root" log -1 --format='%h %s' "$commit" | cut -c1-60))"
    echo "== building $side: $rev = $commit" >&2
    folder[$side]=$(build_commit "$commit")
done

# shellcheck source=postgres-for-tests.sh
source "$root/scripts/postgres-for-tests.sh"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
results="$compare/results-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$results"

for round in $(seq 1 "$rounds"); do
    order=(before after)
    [ $((round % 2)) -eq 0 ] && order=(after before)
    for spec in "${benches[@]}"; do
        bench=${spec%%:*}
        args=()
        [ "$spec" != "$bench" ] && IFS=, read -r -a args <<<"${spec#*:}"
        for side in "${order[@]}"; do
            out="$results/$bench-round$round-$side.txt"
            echo
            echo "== $bench ${args[*]}, round $round, ${label[$side]}"
            if [ ! -x "${folder[$side]}/$bench" ]; then
                echo "(this commit has no $bench)" | tee "$out"
                continue
            fi
            "${folder[$side]}/$bench" "${args[@]}" 2>&1 | tee "$out" || echo "(failed: exit ${PIPESTATUS[0]})"
        done
    done
done
echo
echo "Tables kept in $results"
