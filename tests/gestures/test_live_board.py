"""Running boards of one company on PostgreSQL: two side by side show each other's moves and edits without
Refresh, and a colleague's change to a card being edited waits until the edit ends."""

from harness import centre, main, running_board, wait_for
from postgres_harness import PostgresGestureTest, quoted

MOVED_ELSEWHERE = ("The selected item has been updated by another user.\n"
                   "Click Refresh to see the changes and continue.")


class LiveBoard(PostgresGestureTest):
    # Two board windows side by side.
    screen_size = "2240x700"

    def test_each_board_shows_what_the_other_moves_and_edits(self):
        with running_board(self.screen, self.id(), self.folder()) as first, \
                running_board(self.screen, self.id(), self.folder()) as second:
            first.move_to(0, 0)
            second.move_to(1120, 0)
            moved = first.cards("To Do")[0]
            before = second.chart()

            first.focus()
            first.drag(first.card("To Do", moved), to=centre(first.column("Doing")))

            wait_for("the move on the other board", lambda: moved in second.cards("Doing"))
            self.assertNotIn(moved, second.cards("To Do"))
            wait_for("the other board's chart", lambda: second.chart() == dict(
                before, **{"To-Do": before["To-Do"] - 1, "Doing": before["Doing"] + 1}))

            edited = second.cards("Waiting")[0]
            second.focus()
            second.click(second.card("Waiting", edited))
            # Keys arrive in order: the editor that Return opens takes the ones after it.
            second.keys("Return")
            second.keys("ctrl+a")
            second.type("Edited on the other board")
            second.keys("Return")

            wait_for("the edit on the first board",
                     lambda: "Edited on the other board" in first.cards("Waiting"))
            self.assertNotIn(edited, first.cards("Waiting"))
            self.screen.screenshot("live_board_side_by_side")

    def test_an_edit_in_place_keeps_what_is_typed_while_a_colleague_changes_the_card(self):
        with running_board(self.screen, self.id(), self.folder()) as board:
            edited, moved = board.cards("Waiting")[:2]
            board.focus()
            board.click(board.card("Waiting", edited))
            board.keys("Return")
            board.keys("ctrl+a")
            board.type("Mine")

            # A colleague's board retitles the card and moves another, and tells the company's boards.
            self.psql("BEGIN; "
                      f"UPDATE VL_KANBAN SET KBTitle = 'Theirs' WHERE KBTitle = {quoted(edited)}; "
                      f"UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBTitle = {quoted(moved)}; "
                      "SELECT pg_notify('velora_tasks_vel01', KBGuidKey) FROM VL_KANBAN "
                      f"WHERE KBTitle IN ('Theirs', {quoted(moved)}); COMMIT")
            wait_for("the other card moved", lambda: moved in board.cards("Complete"))

            # The change to the card being edited waits until the edit ends. (The editor itself is not in
            # the accessibility tree; its card still has the keyboard.)
            self.assertEqual(board.focused_control(), edited)
            self.assertIn(edited, board.cards("Waiting"))
            board.keys("Return")

            alert, text = board.message()
            self.assertEqual(text, MOVED_ELSEWHERE)
            board.answer(alert)
            wait_for("the colleague's title on the board", lambda: "Theirs" in board.cards("Waiting"))
            self.assertNotIn("Mine", board.cards("Waiting"))
            self.assertEqual(self.psql("SELECT COUNT(*) FROM VL_KANBAN WHERE KBTitle = 'Mine'"), "0")


if __name__ == "__main__":
    main()
