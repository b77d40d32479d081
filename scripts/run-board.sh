#!/usr/bin/env bash
# Builds the optimised programs into build-release/ and starts the board on the embedded SQLite demo
# database. The demo database and settings files are laid out beside the program only where absent.
# Without a display the board runs under Xvfb for a few seconds and a screenshot of it is saved.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" release >/dev/null
bin="$root/build-release/bin"
"$bin/velora-demodb" --layout "$bin"

if [ -n "${DISPLAY:-}" ]; then
    exec "$bin/LumoraPrj"
fi

shot="$root/build-release/board-screenshot.png"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" & program=$!
    for _ in $(seq 50); do
        xwininfo -root -tree 2>/dev/null | grep -q "VL-KANBAN" && break
        sleep 0.2
    done
    sleep 1
    import -window root "$2"
    kill "$program"; wait "$program" 2>/dev/null || true
' _ "$bin/LumoraPrj" "$shot"
echo "No display: the board ran under Xvfb. Screenshot: $shot"
