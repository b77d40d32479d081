"""Drives the real board program as a user does.

Pointer and keys go to the X server through xdotool; controls are found by role and name in the
accessibility tree (AT-SPI), which also gives their places on the screen and what the program shows.
No position is written into a test, and nothing waits for a fixed time: every wait polls a
condition until a time limit.

A Screen is an X server with a session bus of its own for a whole test program; each board runs in a
folder of its own, so several can run side by side on one screen, each found by its process id:

    with running_board(screen, "two boards") as first, running_board(screen, "two boards") as second:
        first.focus()
        ...

There is no window manager: a board takes the keyboard when it starts and with focus().

Programs keep their settings (the board's window place) in a configuration folder of the screen's, never
the user's. A program started with dark=True takes qt6ct's "darker" colours and the Fusion style, as a
dark desktop gives them.
"""

import atexit
import contextlib
import ctypes
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

BOARD_PROGRAM = os.environ.get("VELORA_BOARD", "")
UPDATER_PROGRAM = os.environ.get("VELORA_UPDATER", "")
DEMODB_PROGRAM = os.environ.get("VELORA_DEMODB", "")
SHOTS_FOLDER = os.environ.get("VELORA_GESTURE_SHOTS") or tempfile.gettempdir()

TIME_LIMIT = 20.0
POLL = 0.05
PR_SET_PDEATHSIG = 1

# The board's columns by their numbers in the database.
COLUMNS = ("To Do", "Doing", "Waiting", "Complete")

pyatspi = None  # imported once the screen's buses are up


def wait_for(what, condition, limit=TIME_LIMIT):
    """Polls condition until it returns a true value, which is returned; fails after limit seconds.
    A condition that raises counts as not yet: the tree changes under it while the program works."""
    deadline = time.monotonic() + limit
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # noqa: BLE001 - a vanished object is part of waiting
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise AssertionError(f"timed out after {limit:g} s waiting for {what}{detail}")
        time.sleep(POLL)


def start(command, **options):
    """Starts a program that ends with this process, even when a time limit kills it."""
    def end_with_parent():
        ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    return subprocess.Popen(command, preexec_fn=end_with_parent, **options)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *map(str, arguments)], check=True, capture_output=True,
                          text=True).stdout


def xmodmap(*arguments):
    return subprocess.run(["xmodmap", *arguments], check=True, capture_output=True, text=True).stdout


class Screen:
    """An X server (Xvfb, 1280 by 1024 unless told otherwise) with a session bus and the accessibility bus
    on it.

    The server is started with -noreset, so it stays as it is between the programs of a run."""

    def __init__(self, size="1280x1024"):
        self.size = size
        self.runtime = tempfile.mkdtemp(prefix="velora-gestures-")
        os.chmod(self.runtime, 0o700)
        self.processes = []
        self.bound = {}
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        global pyatspi
        read_end, write_end = os.pipe()
        self.processes.append(start(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size + "x24", "-noreset", "-nolisten",
             "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL))
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            display = announced.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display
        os.environ["XDG_RUNTIME_DIR"] = self.runtime
        self.config = configuration_folder(self.runtime)
        os.environ["XDG_CONFIG_HOME"] = self.config
        bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        with bus.stdout:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        import pyatspi as atspi  # noqa: PLC0415 - it must find the buses made above
        pyatspi = atspi
        self.desktop = pyatspi.Registry.getDesktop(0)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def bind_keys(self, text):
        """Gives each character of text that no key types a key of its own for the rest of the run.
        xdotool would bind one for each press and unbind it at once, often before the program has read
        the keyboard's new map, and the character is lost."""
        wanted = sorted({c for c in text if not " " <= c <= "~"} - set(self.bound))
        if not wanted:
            return
        mapped = xmodmap("-pke").splitlines()
        free = [int(line.split()[1]) for line in mapped if line.split("=")[1].strip() == ""]
        if len(free) < len(wanted):
            raise RuntimeError("no free keys left to type with")
        bindings = []
        for character, keycode in zip(wanted, free):
            bindings += ["-e", f"keycode {keycode} = U{ord(character):04X}"]
            self.bound[character] = keycode
        xmodmap(*bindings)

    def application(self, pid):
        for app in self.desktop:
            if app is not None and app.get_process_id() == pid:
                return app
        return None

    def pixels(self, box, margin=0):
        """What the screen shows in box (x, y, width, height) widened by margin on every side: rows of
        (red, green, blue)."""
        x, y, width, height = box[0] - margin, box[1] - margin, box[2] + 2 * margin, box[3] + 2 * margin
        raw = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
                              "rgb:-"], check=True, capture_output=True).stdout
        return [[tuple(raw[3 * (row * width + column):3 * (row * width + column) + 3]) for column in range(width)]
                for row in range(height)]

    def screenshot(self, name):
        path = os.path.join(SHOTS_FOLDER, name + ".png")
        subprocess.run(["import", "-window", "root", path], check=False, capture_output=True)
        return path


def configuration_folder(within):
    """A new configuration folder (XDG_CONFIG_HOME) in which qt6ct, where a program loads it, gives the
    dark colour scheme."""
    folder = tempfile.mkdtemp(prefix="config-", dir=within)
    os.makedirs(os.path.join(folder, "qt6ct"))
    with open(os.path.join(folder, "qt6ct", "qt6ct.conf"), "w") as settings:
        settings.write("[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                       "custom_palette=true\nstyle=Fusion\n")
    return folder


def demo_folder(settings="", program=None):
    """A new folder holding the demo (database and settings) and a copy of the program (the board unless
    told otherwise), which reads its files beside itself; settings are added to its IniVelora.ini."""
    folder = tempfile.mkdtemp(prefix="velora-board-")
    subprocess.run([DEMODB_PROGRAM, "--layout", folder], check=True, capture_output=True)
    shutil.copy2(program or BOARD_PROGRAM, folder)
    if settings:
        with open(os.path.join(folder, "IniVelora.ini"), "a") as ini:
            ini.write("\n" + settings)
    return folder


def demo_database(folder):
    """The demo's SQLite file in folder."""
    return os.path.join(folder, "VeloraDemo.db")


@contextlib.contextmanager
def sqlite_lock(path, kind):
    """Holds a lock on the SQLite file at path, as another program in the middle of a transaction does, until
    the block ends: EXCLUSIVE keeps every other connection out, IMMEDIATE (a reserved lock) other writers.
    The block gets the connection, which reads and writes inside the lock; what it wrote is committed at
    the end."""
    with contextlib.closing(sqlite3.connect(path, timeout=TIME_LIMIT, isolation_level=None)) as connection:
        connection.execute(f"BEGIN {kind}")
        try:
            yield connection
        except BaseException:
            connection.execute("ROLLBACK")
            raise
        connection.execute("COMMIT")


# Finding things in the tree

def role_of(accessible):
    return accessible.getRoleName()


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def checked(accessible):
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def expanded(accessible):
    return accessible.getState().contains(pyatspi.STATE_EXPANDED)


def writable(accessible):
    return not accessible.getState().contains(pyatspi.STATE_READ_ONLY)


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def find_all(root, role, name=None):
    return pyatspi.findAllDescendants(
        root, lambda a: a is not None and role_of(a) == role and (name is None or a.name == name))


def centre(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def act(accessible, action):
    """Runs an accessibility action ("Toggle", "Press", ...) as assistive technology does."""
    actions = accessible.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            return actions.doAction(i)
    raise AssertionError(f"{accessible.name!r} offers no action {action!r}")


class Program:
    """One running program in folder, found in the tree by its process id, with its main window titled
    title. dark: qt6ct's dark colours; config: a configuration folder other than the screen's."""

    def __init__(self, screen, folder, name, title, dark=False, config=None):
        self.screen = screen
        self.folder = folder
        self.title = title
        self.log = open(os.path.join(folder, "program.log"), "w")
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           LANG="C.UTF-8", LC_ALL="C.UTF-8")
        if dark:
            environment["QT_QPA_PLATFORMTHEME"] = "qt6ct"
        if config:
            environment["XDG_CONFIG_HOME"] = config
        self.process = start([os.path.join(folder, name)], cwd=folder, env=environment, stdout=self.log,
                             stderr=subprocess.STDOUT)
        self.app = None
        self.window = None

    def wait_until_shown(self, content=True):
        """Waits for the window, and unless told otherwise what it shows at first, and gives it the keyboard,
        as a user finds it."""
        self.app = wait_for("the program in the accessibility tree",
                            lambda: self.screen.application(self.process.pid))
        self.window = wait_for(f"the window {self.title!r}", lambda: self._frame(self.title))
        if content:
            self._wait_for_content()
        self.focus()

    def _wait_for_content(self):
        pass

    def _frame(self, title):
        return next((w for w in children(self.app) if w.name == title and showing(w)), None)

    def dialog(self, title):
        """The program's open dialog titled title."""
        return wait_for(f"the dialog {title!r}", lambda: next(
            (w for w in children(self.app) if w.name == title and role_of(w) == "dialog" and showing(w)), None))

    def extents(self, accessible=None):
        """Where a control (the window by default) is on the screen: x, y, width, height."""
        box = (accessible or self.window).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height


    # Finding controls

    def find(self, role, name, within=None):
        """The showing control of role and name; fails when there is none or more than one."""
        def single():
            found = [a for a in find_all(within or self.window, role, name) if showing(a)]
            if len(found) > 1:
                raise AssertionError(f"{len(found)} controls are {role} {name!r}")
            return found[0] if found else None
        return wait_for(f"{role} {name!r}", single)

    def focused(self):
        """The control that has the keyboard, or None."""
        return pyatspi.findDescendant(self.window, lambda a: a is not None and focused(a))

    def focused_control(self):
        """The name of the control that has the keyboard, or None."""
        found = self.focused()
        return found.name if found else None

    # Pointer and keyboard

    def click(self, accessible, times=1):
        x, y = centre(accessible)
        xdotool("mousemove", x, y, "click", "--repeat", times, "1")

    def focus(self):
        """Gives the keyboard to the window, which no window manager does here."""
        xdotool("windowfocus", "--sync", self._window_id())

    def move_to(self, x, y):
        """Places the window's top left corner, so that boards can stand side by side."""
        xdotool("windowmove", "--sync", self._window_id(), x, y)
        wait_for("the window in its place", lambda: self.extents()[:2] == (x, y))

    def resize_to(self, width, height):
        """Makes the window this large, as a user drags its edge."""
        xdotool("windowsize", "--sync", self._window_id(), width, height)
        wait_for("the window's new size", lambda: self.extents()[2:] == (width, height))

    def _window_id(self):
        # --all: the window of this program with that name, where xdotool would take either.
        return xdotool("search", "--all", "--pid", self.process.pid, "--name",
                       "^" + re.escape(self.title) + "$").split()[0]

    def keys(self, *keys):
        xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.screen.bind_keys(text)
        xdotool("type", "--delay", "10", text)

    # Message boxes

    def message(self):
        """The open message box: its text, lines joined by newlines."""
        alert = wait_for("a message box", lambda: next(iter(self._alerts()), None))
        return alert, self._text_of_box(alert)

    def messages(self):
        """The texts of the message boxes open now."""
        return [self._text_of_box(alert) for alert in self._alerts()]

    def _alerts(self):
        return [a for a in children(self.app) if role_of(a) == "alert" and showing(a)]

    @staticmethod
    def _text_of_box(alert):
        return "\n".join(label.name for label in find_all(alert, "label") if label.name)

    def answer(self, alert, button="OK"):
        self.click(self.find("push button", button, within=alert))
        wait_for("the message box to close", lambda: not showing(alert))

    # Ending

    def exit_code(self):
        """The program's exit code once it has ended by itself."""
        wait_for("the program to end", lambda: self.process.poll() is not None)
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(TIME_LIMIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def output(self):
        with open(os.path.join(self.folder, "program.log")) as log:
            return log.read()


class Board(Program):
    """One running board program in folder."""

    def __init__(self, screen, folder, dark=False, config=None):
        super().__init__(screen, folder, "LumoraPrj", "VL-KANBAN", dark, config)

    def _wait_for_content(self):
        wait_for("the cards", lambda: self.cards("To Do"))

    def drag(self, accessible, to):
        """Presses on accessible, moves to the point to and lets go at a hand's pace: Qt starts no drag
        for one jump, nor for moves that all arrive at once."""
        x0, y0 = centre(accessible)
        x1, y1 = to
        steps = 30
        moves = []
        for i in range(1, steps + 1):
            moves += ["mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps, "sleep",
                      "0.03"]
        # A few moves on the target let the drag see it before the button is released.
        for wiggle in (2, 0, 2, 0):
            moves += ["mousemove", x1 + wiggle, y1, "sleep", "0.03"]
        xdotool("mousemove", x0, y0, "mousedown", "1", *moves, "mouseup", "1")

    # The database beside the program

    def database(self):
        connection = sqlite3.connect(demo_database(self.folder), timeout=10)
        connection.text_factory = bytes  # text that is not valid UTF-8 must fail a test, not the reader
        return connection

    def rows(self, statement, *parameters):
        with contextlib.closing(self.database()) as connection:
            return [tuple(v.decode() if isinstance(v, bytes) else v for v in row)
                    for row in connection.execute(statement, parameters)]

    def execute(self, statement, *parameters):
        with contextlib.closing(self.database()) as connection, connection:
            connection.execute(statement, parameters)

    def locked(self, kind):
        """The database file locked by another program until the block ends (sqlite_lock)."""
        return sqlite_lock(demo_database(self.folder), kind)

    def stored_tasks(self):
        """The demo company's task titles per column header, sorted, as the database holds them."""
        stored = {header: [] for header in COLUMNS}
        for title, column in self.rows("SELECT KBTitle, KBColumnNo FROM VL_KANBAN WHERE KBCoId = 'VEL01'"):
            stored[COLUMNS[column]].append(title)
        return {header: sorted(titles) for header, titles in stored.items()}

    def task(self, title):
        """Key and column of the demo company's one task with this card title."""
        found = self.rows("SELECT KBGuidKey, KBColumnNo FROM VL_KANBAN WHERE KBCoId = 'VEL01' AND KBTitle = ?",
                          title)
        if len(found) != 1:
            raise AssertionError(f"{len(found)} tasks have the title {title!r}")
        return found[0]

    # The board's controls

    def column(self, header):
        return self.find("list", header)

    def cards(self, header):
        """Titles of the cards of a column, top to bottom."""
        return [card.name for card in children(self.column(header)) if role_of(card) == "list item"]

    def card(self, header, title):
        return wait_for(f"card {title!r} in {header!r}",
                        lambda: next((c for c in children(self.column(header)) if c.name == title), None))

    def shown_tasks(self):
        """The cards' titles per column header, sorted, as the board shows them."""
        return {header: sorted(self.cards(header)) for header in COLUMNS}

    def status(self):
        """The texts of the status bar's panels, left to right."""
        return [label.name for label in find_all(self.find("status bar", ""), "label")]

    def chart(self):
        """The statistics chart's bars as label: count."""
        bars = {}
        for bar in children(self.find("filler", "Task Status")):
            label, _, count = bar.name.rpartition(": ")
            if label and showing(bar):
                bars[label] = int(count)
        return bars


class Updater(Program):
    """One running database updater in folder."""

    def __init__(self, screen, folder, dark=False, config=None):
        super().__init__(screen, folder, "VLUpdater50", "Velora Database Updater", dark, config)


@contextlib.contextmanager
def running(program, screen, name, content=True):
    """Runs program until the block ends, then removes its folder; content: the block begins once the window
    shows what it shows at first. On a failure the screen's picture and the program's output are kept, and
    the folder too."""
    try:
        program.wait_until_shown(content)
        yield program
    except BaseException:
        shot = screen.screenshot(name)
        program.close()
        print(f"\nscreen at the failure: {shot}\nfolder: {program.folder}\nprogram output:\n"
              f"{program.output()}", file=sys.stderr)
        raise
    program.close()
    shutil.rmtree(program.folder, ignore_errors=True)


def running_board(screen, name, folder=None, cards=True, **options):
    """Runs the board in folder (a new demo folder by default) until the block ends; cards: the block begins
    once the cards show."""
    return running(Board(screen, folder or demo_folder(), **options), screen, name, cards)


_screen = None


def shared_screen(size):
    """The test program's one screen, made on first use: the accessibility bindings stay with the buses they
    first met, so a second screen's programs would never show in the tree."""
    global _screen
    if _screen is None:
        _screen = Screen(size)
        atexit.register(_screen.close)
    elif _screen.size != size:
        raise AssertionError(f"one test program, one screen size: {_screen.size} was already asked for")
    return _screen


def running_updater(screen, name, **options):
    """Runs the updater in a new demo folder until the block ends."""
    return running(Updater(screen, demo_folder(program=UPDATER_PROGRAM), **options), screen, name)


class GestureTest(unittest.TestCase):
    """Tests that share the program's screen and run each board in a fresh demo folder."""

    screen_size = "1280x1024"

    @classmethod
    def setUpClass(cls):
        cls.screen = shared_screen(cls.screen_size)

    def board(self, folder=None, cards=True, **options):
        return running_board(self.screen, self.id(), folder, cards, **options)

    def updater(self, **options):
        return running_updater(self.screen, self.id(), **options)


def main():
    # The accessibility bindings warn of their own deprecated calls: noise in a test's output.
    unittest.main(verbosity=2, warnings="ignore")
