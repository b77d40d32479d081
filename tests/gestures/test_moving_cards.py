"""Moving cards, and finding one's way round the columns, with the mouse and the keyboard on the running
board."""

from harness import GestureTest, centre, demo_folder, main, wait_for

MOVED_ELSEWHERE = ("The selected item has been updated by another user.\n"
                   "Click Refresh to see the changes and continue.")
MOVED_OR_THERE = ("The selected item has been updated by another user, OR\n"
                  "it already exists in the respective column.\n"
                  "Click Refresh to see the changes and continue.")


class MovingCards(GestureTest):
    def test_a_card_dragged_to_another_column_is_stored_and_counted(self):
        with self.board() as board:
            title = board.cards("To Do")[0]
            key, _ = board.task(title)
            before = board.chart()

            board.drag(board.card("To Do", title), to=centre(board.column("Doing")))

            wait_for("the card in Doing", lambda: title in board.cards("Doing"))
            self.assertNotIn(title, board.cards("To Do"))
            wait_for("the move stored", lambda: board.task(title) == (key, 1))
            wait_for("the chart to count the move", lambda: board.chart() == dict(
                before, **{"To-Do": before["To-Do"] - 1, "Doing": before["Doing"] + 1}))

    def test_a_drop_into_its_own_column_is_refused(self):
        with self.board() as board:
            first, second = board.cards("To Do")[:2]
            before = board.cards("To Do")

            board.drag(board.card("To Do", first), to=centre(board.card("To Do", second)))

            alert, text = board.message()
            self.assertEqual(text, MOVED_OR_THERE)
            board.answer(alert)
            self.assertEqual(board.cards("To Do"), before)
            self.assertEqual(board.task(first)[1], 0)

    def test_a_card_another_user_moved_meanwhile_is_refused_and_then_shows_where_they_put_it(self):
        # A board that does not follow others' changes by itself, so that it still shows the card where
        # it was when the drag begins.
        with self.board(demo_folder("[LIVEUPDATE]\nColleagues=0\nOtherPrograms=0\n")) as board:
            title = board.cards("To Do")[0]
            key, _ = board.task(title)
            board.execute("UPDATE VL_KANBAN SET KBColumnNo = 2 WHERE KBGuidKey = ?", key)

            board.drag(board.card("To Do", title), to=centre(board.column("Doing")))

            alert, text = board.message()
            self.assertEqual(text, MOVED_ELSEWHERE)
            board.answer(alert)
            wait_for("the card where the other user put it", lambda: title in board.cards("Waiting"))
            self.assertNotIn(title, board.cards("To Do"))
            self.assertNotIn(title, board.cards("Doing"))
            self.assertEqual(board.task(title), (key, 2))

    def test_tab_walks_a_columns_header_in_its_order_on_screen(self):
        header = ["Filter To Do", "Sort To Do", "Collapse To Do"]
        with self.board() as board:
            board.focus()
            board.click(board.card("To Do", board.cards("To Do")[0]))
            for name in reversed(header):
                board.keys("shift+Tab")
                wait_for(f"{name!r} to have the keyboard", lambda: board.focused_control() == name)
            for name in header[1:]:
                board.keys("Tab")
                wait_for(f"{name!r} to have the keyboard", lambda: board.focused_control() == name)

    def test_ctrl_right_moves_the_selected_card_one_column_on(self):
        with self.board() as board:
            title = board.cards("Doing")[0]
            board.click(board.card("Doing", title))

            board.keys("ctrl+Right")

            wait_for("the card in Waiting", lambda: title in board.cards("Waiting"))
            self.assertNotIn(title, board.cards("Doing"))
            wait_for("the move stored", lambda: board.task(title)[1] == 2)


if __name__ == "__main__":
    main()
