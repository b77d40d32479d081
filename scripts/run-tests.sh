#!/usr/bin/env bash
# Builds everything and runs every test, PostgreSQL ones on a throwaway server on loopback, and the
# package test on the Debian package of the optimised build; then the tests of the threaded parts again,
# built with ThreadSanitizer (run-tsan-tests.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
VELORA_PACKAGE=$(bash "$root/scripts/package.sh")
export VELORA_PACKAGE
# shellcheck source=postgres-for-tests.sh
source "$root/scripts/postgres-for-tests.sh"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$root/build" --output-on-failure -j2
bash "$root/scripts/run-tsan-tests.sh"
