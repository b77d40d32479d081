"""The About box of both programs, opened with F1 and with its small button on the running program, and
read as a screen reader reads it."""

import os
import subprocess

from harness import BOARD_PROGRAM, UPDATER_PROGRAM, GestureTest, children, find_all, main, role_of, showing, \
    wait_for

HOMEPAGE = os.environ.get("VELORA_HOMEPAGE", "")
BUG_TRACKER = os.environ.get("VELORA_BUG_TRACKER", "")


def version_of(program):
    """The release, as the program's --version gives it."""
    return subprocess.run([program, "--version"], check=True, capture_output=True, text=True).stdout.split()[-1]


class AboutBox(GestureTest):
    def assert_about_box(self, program, name, executable, keys):
        """Reads the open About box of program, then closes it with its button."""
        box = program.dialog("About " + name)
        text = "\n".join(label.name for label in find_all(box, "label"))
        for part in (name, "Version " + version_of(executable), "GPL-3.0-or-later", HOMEPAGE,
                     "Report problems at " + BUG_TRACKER):
            self.assertIn(part, text)
        table = program.find("table", "Keyboard shortcuts", within=box)
        cells = [cell.name for cell in children(table) if role_of(cell) == "table cell"]
        for key in keys:
            self.assertIn(key, cells)
        program.click(program.find("push button", "Close", within=box))
        wait_for("the About box to close", lambda: not showing(box))
        program.focus()  # no window manager gives the keyboard back to the window

    def test_the_boards_about_box(self):
        with self.board() as board:
            board.keys("F1")
            self.assert_about_box(board, "Velora Kanban Board", BOARD_PROGRAM,
                                  ["F1", "Ctrl+Left, Ctrl+Right", "Alt+P", "Page Up, Page Down"])
            board.click(board.find("push button", "About Velora Kanban Board"))
            self.assert_about_box(board, "Velora Kanban Board", BOARD_PROGRAM, ["F1"])

    def test_the_updaters_about_box(self):
        with self.updater() as updater:
            updater.keys("F1")
            self.assert_about_box(updater, "Velora Database Updater", UPDATER_PROGRAM, ["F1", "Alt+C"])
            updater.click(updater.find("push button", "About Velora Database Updater"))
            self.assert_about_box(updater, "Velora Database Updater", UPDATER_PROGRAM, ["F1"])


if __name__ == "__main__":
    main()
