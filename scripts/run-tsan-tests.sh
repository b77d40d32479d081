#!/usr/bin/env bash
# Builds the libraries and the tests of the parts whose work runs beside the window's thread (database
# layer and notifications, store, the board's widgets, the board window) with ThreadSanitizer into
# build-tsan/, and runs those tests; any report fails the run. run-tests.sh runs it once PostgreSQL is up
# (VELORA_TEST_PG); alone, the PostgreSQL cases are skipped unless VELORA_TEST_PG names a server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# -O1 keeps the instrumented tests quick; -g1 still gives each report its source lines.
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    -DVELORA_SANITIZE=thread >/dev/null
cmake --build "$root/build-tsan" -j"$(nproc)"

# Debian's Qt, GLib, libpq and SQLite are not instrumented: what their own code reads and writes through
# the runtime's interceptors is left out (ignore_noninstrumented_modules), since the locks it takes on
# futexes are invisible and every such access would be a false report; their mutexes and threads still
# count. Once Qt's QProcess has started a program (tst_boardconnection restarts the server), the runtime
# takes the test for a forked child and would end it at its next new thread (die_after_fork). See
# ARCHITECTURE.md, "Test runs".
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 die_after_fork=0 \
suppressions=$root/tests/tsan.supp ${TSAN_OPTIONS:-}"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
# Where the kernel randomises addresses more than the runtime allows ("unexpected memory mapping"), the
# tests run with randomisation off for their processes.
launcher=()
if ! QT_QPA_PLATFORM=offscreen "$root/build-tsan/tests/tst_kanbanmodel" -functions >/dev/null 2>&1; then
    launcher=(setarch "$(uname -m)" -R)
fi
"${launcher[@]}" ctest --test-dir "$root/build-tsan" --output-on-failure -j2
