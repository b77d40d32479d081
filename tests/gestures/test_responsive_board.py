"""The board answers while the database keeps it waiting: a colleague's lock on the SQLite file, or on a task's
row on PostgreSQL, holds up loads and moves but not the window. A drag or a second Refresh while a load runs,
and closing while a load or a write waits.

Each test holds the lock itself, so it knows that the database side still waits whenever it looks; what proves
that the window answered is an accessibility call that completed while the board still said it waits."""

import contextlib

from harness import GestureTest, act, centre, demo_database, demo_folder, main, showing, sqlite_lock, text_of, \
    wait_for
from postgres_harness import PostgresGestureTest, quoted

WAITS_FOR_OTHERS = "Saving: waiting for another user to release the task"
SAVES_BEFORE_CLOSING = "Saving your changes before the board closes"
READING = "Reading tasks: 0"
BEING_SAVED = " (being saved)"
LOCK_TIMED_OUT = "canceling statement due to lock timeout"

# Long enough that the test, not the timeout, ends each wait.
LONG_LOCK_TIMEOUT = "[DATABASE]\nLockTimeout=60\n"
LIVE_UPDATES_OFF = "[LIVEUPDATE]\nColleagues=0\nOtherPrograms=0\n"


def being_saved(card):
    return card.description.endswith(BEING_SAVED)


def work(board):
    """What the status bar's last panel says the board is doing."""
    return board.status()[3]


def column_of(connection, title):
    """The column the database holds for the task titled title, read through connection."""
    (column,), = connection.execute(
        "SELECT KBColumnNo FROM VL_KANBAN WHERE KBCoId = 'VEL01' AND KBTitle = ?", (title,)).fetchall()
    return column


class Responsiveness:
    def assert_answers_while(self, board, waiting):
        """Works the window as assistive technology does (types a title, reads it back, presses "Clear")
        and checks that waiting() still holds once it answered all of it."""
        self.assertTrue(waiting(), "the wait had ended before the window was asked")
        title = board.find("text", "* Task Title")
        title.queryEditableText().setTextContents("Typed while the database waits")
        self.assertEqual(text_of(title), "Typed while the database waits")
        act(board.find("push button", "Clear"), "Press")
        wait_for("the title cleared", lambda: text_of(title) == "")
        self.assertTrue(waiting(), "the wait ended before the window answered")

    def move_right(self, board, header, title):
        """Selects the card and moves it a column on with Ctrl+Right."""
        board.click(board.card(header, title))
        board.keys("ctrl+Right")


class ResponsiveOnSqlite(Responsiveness, GestureTest):
    def test_the_window_answers_while_a_colleague_holds_the_database_file(self):
        with self.board(demo_folder(LONG_LOCK_TIMEOUT)) as board:
            moved, retitled = board.cards("Doing")[:2]
            with board.locked("EXCLUSIVE") as colleague:
                # The colleague's program changes a task too, committed when it lets go.
                colleague.execute("UPDATE VL_KANBAN SET KBTitle = 'Imported meanwhile' WHERE KBTitle = ?",
                                  (retitled,))
                board.click(board.find("push button", "Refresh"))
                wait_for("the board to read tasks", lambda: work(board) == READING)
                self.move_right(board, "Doing", moved)
                wait_for("the moved card being saved", lambda: being_saved(board.card("Waiting", moved)))
                wait_for("the status bar to say the move waits", lambda: work(board) == WAITS_FOR_OTHERS)

                self.assert_answers_while(board, lambda: work(board) == WAITS_FOR_OTHERS
                                          and being_saved(board.card("Waiting", moved)))
                self.assertEqual(column_of(colleague, moved), 1)

            wait_for("the move stored", lambda: board.task(moved)[1] == 2)
            wait_for("the board at rest", lambda: work(board) == "" and not being_saved(
                board.card("Waiting", moved)))
            wait_for("the colleague's change shown", lambda: board.shown_tasks() == board.stored_tasks())
            self.assertIn("Imported meanwhile", board.cards("Doing"))

    def test_a_card_dragged_while_the_board_loads_ends_where_it_was_dropped(self):
        # Only the load can show what the colleague changed.
        with self.board(demo_folder(LONG_LOCK_TIMEOUT + LIVE_UPDATES_OFF)) as board:
            dragged = board.cards("To Do")[0]
            key, _ = board.task(dragged)
            retitled = board.cards("Waiting")[0]
            with board.locked("EXCLUSIVE") as colleague:
                colleague.execute("UPDATE VL_KANBAN SET KBTitle = 'Imported meanwhile' WHERE KBTitle = ?",
                                  (retitled,))
                board.click(board.find("push button", "Refresh"))
                wait_for("the board to read tasks", lambda: work(board) == READING)

                board.drag(board.card("To Do", dragged), to=centre(board.column("Doing")))

                wait_for("the dropped card being saved", lambda: being_saved(board.card("Doing", dragged)))
                # The drop's write queues behind the load, which the lock holds up: either may be named.
                self.assertIn(work(board), (READING, WAITS_FOR_OTHERS))
                self.assertNotIn(dragged, board.cards("To Do"))

            wait_for("the drop stored", lambda: board.task(dragged) == (key, 1))
            wait_for("the loaded cards", lambda: "Imported meanwhile" in board.cards("Waiting"))
            wait_for("the board at rest", lambda: work(board) == "" and not being_saved(
                board.card("Doing", dragged)))
            self.assertEqual(board.shown_tasks(), board.stored_tasks())

    def test_refresh_pressed_twice_shows_each_stored_card_once(self):
        ways = {
            "at once": False,
            "while the first waits for a colleague's lock": True,
        }
        for way, locked in ways.items():
            with self.subTest(way), self.board(demo_folder(LONG_LOCK_TIMEOUT + LIVE_UPDATES_OFF)) as board:
                # Changes only Refresh shows.
                gone, moved, retitled = board.cards("To Do")[:3]
                board.execute("DELETE FROM VL_KANBAN WHERE KBTitle = ?", gone)
                board.execute("UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBTitle = ?", moved)
                board.execute("UPDATE VL_KANBAN SET KBTitle = 'Retitled elsewhere' WHERE KBTitle = ?", retitled)
                stored = board.stored_tasks()
                refresh = board.find("push button", "Refresh")

                if locked:
                    with board.locked("EXCLUSIVE"):
                        board.click(refresh)
                        wait_for("the board to read tasks", lambda: work(board) == READING)
                        board.click(refresh)
                        self.assertEqual(work(board), READING)
                else:
                    board.click(refresh, times=2)

                wait_for("the stored cards", lambda: board.shown_tasks() == stored)
                wait_for("the board at rest", lambda: work(board) == "")
                self.assertEqual(board.shown_tasks(), stored)
                self.assertFalse(board.messages())

    def test_closing_while_the_board_loads_does_not_wait_for_the_read(self):
        ways = {
            "the start-up load": True,
            "Refresh": False,
        }
        for way, at_start in ways.items():
            with self.subTest(way), contextlib.ExitStack() as held:
                folder = demo_folder(LONG_LOCK_TIMEOUT)
                if at_start:
                    held.enter_context(sqlite_lock(demo_database(folder), "EXCLUSIVE"))
                board = held.enter_context(self.board(folder, cards=not at_start))
                if not at_start:
                    held.enter_context(board.locked("EXCLUSIVE"))
                    board.click(board.find("push button", "Refresh"))
                wait_for("the board to read tasks", lambda: work(board) == READING)

                board.click(board.find("push button", "Close"))

                # Still under the lock, and within a wait's limit, far shorter than the lock timeout.
                self.assertEqual(board.exit_code(), 0)

    def test_closing_while_a_move_waits_saves_it_first(self):
        with self.board(demo_folder(LONG_LOCK_TIMEOUT)) as board:
            moved = board.cards("Doing")[0]
            key, _ = board.task(moved)
            # A reserved lock: the colleague writes, so the board may read but not write.
            with board.locked("IMMEDIATE") as colleague:
                self.move_right(board, "Doing", moved)
                wait_for("the status bar to say the move waits", lambda: work(board) == WAITS_FOR_OTHERS)

                board.click(board.find("push button", "Close"))

                wait_for("the status bar to say it saves first", lambda: work(board) == SAVES_BEFORE_CLOSING)
                self.assert_answers_while(board, lambda: work(board) == SAVES_BEFORE_CLOSING)
                self.assertIsNone(board.process.poll())
                self.assertTrue(showing(board.window))
                self.assertEqual(column_of(colleague, moved), 1)

            self.assertEqual(board.exit_code(), 0)
            self.assertEqual(board.task(moved), (key, 2))


class ResponsiveOnPostgres(Responsiveness, PostgresGestureTest):
    def hold_row(self, colleague, title):
        """Begins a transaction in the colleague's session that writes the task's row, and so holds it locked
        until the session ends the transaction."""
        colleague.run(f"BEGIN; UPDATE VL_KANBAN SET KBColumnNo = KBColumnNo WHERE KBTitle = {quoted(title)}")

    def column(self, title):
        return int(self.psql(f"SELECT KBColumnNo FROM VL_KANBAN WHERE KBTitle = {quoted(title)}"))

    def test_the_window_answers_while_a_colleague_holds_the_moved_tasks_row(self):
        with self.board(self.folder("[DATABASE]\nLockTimeout=30\n")) as board, self.colleague() as colleague:
            moved = board.cards("Doing")[0]
            self.hold_row(colleague, moved)

            self.move_right(board, "Doing", moved)

            wait_for("the moved card being saved", lambda: being_saved(board.card("Waiting", moved)))
            wait_for("the status bar to say the move waits", lambda: work(board) == WAITS_FOR_OTHERS)
            self.assert_answers_while(board, lambda: work(board) == WAITS_FOR_OTHERS
                                      and being_saved(board.card("Waiting", moved)))
            self.assertEqual(self.column(moved), 1)

            colleague.run("ROLLBACK")

            wait_for("the move stored", lambda: self.column(moved) == 2)
            wait_for("the board at rest", lambda: work(board) == "" and not being_saved(
                board.card("Waiting", moved)))
            self.assertFalse(board.messages())

    def test_a_move_the_lock_timeout_ends_is_reported_and_goes_back(self):
        with self.board(self.folder("[DATABASE]\nLockTimeout=1\n")) as board, self.colleague() as colleague:
            moved = board.cards("Doing")[0]
            self.hold_row(colleague, moved)

            self.move_right(board, "Doing", moved)

            alert, text = board.message()
            self.assertIn(LOCK_TIMED_OUT, text)
            self.assertIn(moved, board.cards("Doing"))
            self.assertNotIn(moved, board.cards("Waiting"))
            board.answer(alert)
            colleague.run("ROLLBACK")
            self.assertEqual(self.column(moved), 1)
            wait_for("the board at rest", lambda: work(board) == "" and not being_saved(
                board.card("Doing", moved)))


if __name__ == "__main__":
    main()
