"""Searching the board and closing it, typed and clicked on the running program."""

from harness import COLUMNS, GestureTest, main, wait_for


class SearchAndClose(GestureTest):
    def test_a_priority_search_shows_only_those_tasks(self):
        with self.board() as board:
            board.click(board.find("combo box", "* Search Options"))
            board.type("Priority")
            board.click(board.find("text", "Priority, or consultant name, adhoc task"))
            board.type("High")

            board.click(board.find("push button", "Search Kanban"))

            def high(column):
                return sorted(title for (title,) in board.rows(
                    "SELECT KBTitle FROM VL_KANBAN WHERE KBCoId = 'VEL01' AND KBPriority = 'High' "
                    "AND KBColumnNo = ?", column))

            expected = {header: high(column) for column, header in enumerate(COLUMNS)}
            self.assertTrue(all(expected.values()), "the demo has high tasks in every column")
            wait_for("only the high tasks", lambda: {
                header: sorted(board.cards(header)) for header in COLUMNS} == expected)

    def test_close_ends_the_program(self):
        with self.board() as board:
            board.click(board.find("push button", "Close"))

            self.assertEqual(board.exit_code(), 0)


if __name__ == "__main__":
    main()
