#!/usr/bin/env python3
"""Runs a command on an X server of its own: run-on-own-screen.py PROGRAM [ARGUMENTS...]

Xvfb picks a free display number itself and tells it through a pipe (-displayfd), so tests started
side by side never meet on one display, as they could when each picked the first free number it saw.
The server keeps running between the command's clients (-noreset: a child program connecting while the
last client leaves would otherwise meet a reset), and stops when the command ends or this script dies.
The exit status is the command's."""

import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile

SCREEN = "1280x1024x24"
START_LIMIT_SECONDS = 30


def die_with_parent():
    # PR_SET_PDEATHSIG: a launcher killed outright (a test's timeout) leaves no server behind.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)


def start_server(log):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-noreset", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=die_with_parent)
    os.close(write_end)
    announced = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not announced.endswith(b"\n"):
            ready, _, _ = select.select([pipe], [], [], START_LIMIT_SECONDS)
            chunk = os.read(pipe.fileno(), 16) if ready else b""
            if not chunk:
                break
            announced += chunk
    display = announced.strip().decode()
    if not display.isdigit():
        server.kill()
        server.wait()
        log.seek(0)
        sys.stderr.write("Xvfb did not start:\n" + log.read().decode(errors="replace"))
        return None, None
    return server, ":" + display


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    with tempfile.TemporaryFile() as log:
        server, display = start_server(log)
        if server is None:
            return 1
        try:
            test = subprocess.Popen(sys.argv[1:], env=dict(os.environ, DISPLAY=display))
            # A stop asked of the launcher is passed on, so the command can end as it would alone.
            for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                signal.signal(stop, lambda number, _frame: test.send_signal(number))
            status = test.wait()
        finally:
            server.terminate()
            server.wait()
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
