#!/usr/bin/env bash
# Builds the optimised programs into build-release/ and starts the board on the embedded SQLite demo
# database. The demo database and settings files are laid out beside the program only where absent.
# Without a display the board runs under Xvfb for a few seconds and a screenshot of it is saved.
# Each step says what it does; the build shows how far it has come. The first run takes about
# 3 minutes on a quiet two-core machine and up to 10 on a loaded one; later runs build only what changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build-release/bin"
log="$root/build-release/build.log"

step() { printf '\n==> %s\n' "$*"; }

# Turns the build's output into one figure: a line that counts up on a terminal, else a line at every
# tenth. CMake's makefiles print "[ 37%]", Ninja "[12/345]".
progress() {
    awk -v terminal="$1" '
        match($0, /^\[ *[0-9]+%\]/) { done = substr($0, RSTART + 1, RLENGTH - 3) + 0 }
        match($0, /^\[[0-9]+\/[0-9]+\]/) { split(substr($0, 2, RLENGTH - 2), n, "/"); done = int(100 * n[1] / n[2]) }
        done != shown && (terminal || int(done / 10) != int(shown / 10)) {
            shown = done
            if (terminal) printf "\r    %3d%% built", done; else printf "    %3d%% built\n", done
            fflush()
        }
        END { if (terminal && shown != "") printf "\n" }'
}

step "Checking the Debian packages the build and the board need (as root, the missing ones are installed: a minute or two the first time)"
bash "$root/scripts/install-deps.sh"
echo "    done"

step "Building the programs, optimised, into build-release/ (the first build takes about 3 minutes on a quiet two-core machine, up to 10 on a loaded one; the compiler's output goes to build-release/build.log)"
mkdir -p "$root/build-release"
terminal=0
[ -t 1 ] && terminal=1
if ! bash "$root/scripts/build.sh" release 2>&1 | tee "$log" | progress "$terminal"; then
    echo "The build failed. Its last lines (all of them are in $log):" >&2
    tail -n 30 "$log" >&2
    exit 1
fi

step "Laying out the demo database and settings files beside the program in $bin (only what is absent)"
"$bin/velora-demodb" --layout "$bin"

if [ -n "${DISPLAY:-}" ]; then
    step "Starting the board"
    exec "$bin/LumoraPrj"
fi

step "No display: running the board under Xvfb for a few seconds to take a screenshot"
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
