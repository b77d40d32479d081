#!/usr/bin/env bash
# Builds the optimised programs in build-release/ and makes their Debian package there. Prints the
# package's path and nothing else on standard output; install it with `apt install ./velora-kanban_*.deb`.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh" >&2
bash "$root/scripts/build.sh" release >&2
cd "$root/build-release"
rm -f velora-kanban_*.deb
cpack -G DEB >&2
ls "$PWD"/velora-kanban_*.deb
