"""Undo and redo of the user's own changes on the running board, with the keyboard and the buttons, and
what a screen reader hears of them."""

from harness import GestureTest, centre, enabled, focused, main, text_of, wait_for

NOT_UNDONE = "Another user has changed or deleted the task since.\nYour change was not undone."


class Undo(GestureTest):
    def button(self, board, name):
        return board.find("push button", name)

    def test_a_drag_is_undone_by_the_keys_and_redone_by_the_button(self):
        with self.board() as board:
            title = board.cards("To Do")[0]
            key, _ = board.task(title)
            self.assertFalse(enabled(self.button(board, "Undo")))
            self.assertFalse(enabled(self.button(board, "Redo")))

            board.drag(board.card("To Do", title), to=centre(board.column("Doing")))
            wait_for("the move stored", lambda: board.task(title) == (key, 1))
            undo = self.button(board, f"Undo moving '{title}' to Doing")
            wait_for("undo offered", lambda: enabled(undo))

            board.click(board.card("Doing", title))
            board.keys("ctrl+z")
            wait_for("the move taken back", lambda: board.task(title) == (key, 0))
            wait_for("the card back in To Do", lambda: title in board.cards("To Do"))
            redo = self.button(board, f"Redo moving '{title}' to Doing")
            self.assertTrue(enabled(redo))
            self.assertFalse(enabled(self.button(board, "Undo")))

            board.click(redo)
            wait_for("the move made again", lambda: board.task(title) == (key, 1))
            wait_for("the card in Doing again", lambda: title in board.cards("Doing"))
            wait_for("undo offered again", lambda: enabled(self.button(board, f"Undo moving '{title}' to Doing")))

    def test_ctrl_right_is_undone_and_redone_by_the_keys(self):
        with self.board() as board:
            title = board.cards("Doing")[0]
            key, _ = board.task(title)
            board.click(board.card("Doing", title))
            board.keys("ctrl+Right")
            wait_for("the move stored", lambda: board.task(title) == (key, 2))
            wait_for("undo offered", lambda: enabled(self.button(board, f"Undo moving '{title}' to Waiting")))

            board.keys("ctrl+z")
            wait_for("the move taken back", lambda: board.task(title) == (key, 1))
            wait_for("redo offered", lambda: enabled(self.button(board, f"Redo moving '{title}' to Waiting")))
            board.keys("ctrl+shift+z")
            wait_for("the move made again", lambda: board.task(title) == (key, 2))
            board.keys("ctrl+z")
            wait_for("the move taken back again", lambda: board.task(title) == (key, 1))
            board.keys("ctrl+y")
            wait_for("the move made again by ctrl+y", lambda: board.task(title) == (key, 2))

    def test_a_new_task_is_taken_away_and_brought_back_whole(self):
        with self.board() as board:
            board.click(board.find("radio button", "* Ad-Hoc Task"))
            board.click(board.find("text", "Responsible person"))
            board.type("Pat")
            board.click(board.find("text", "* Task Title"))
            board.type("Undo me")
            board.click(board.find("text", "* Task Description (250 chars)"))
            board.type("Added by mistake")
            board.click(board.find("push button", "Save Task"))
            fields = "SELECT * FROM VL_KANBAN WHERE KBTitle = 'Undo me: Pat'"
            added = wait_for("the task stored", lambda: board.rows(fields))
            undo = self.button(board, "Undo adding 'Undo me: Pat'")
            wait_for("undo offered", lambda: enabled(undo))

            board.click(undo)
            wait_for("the task taken away", lambda: board.rows(fields) == [])
            wait_for("its card gone", lambda: "Undo me: Pat" not in board.cards("To Do"))
            board.click(self.button(board, "Redo adding 'Undo me: Pat'"))
            wait_for("the task back", lambda: board.rows(fields) == added)
            wait_for("its card back", lambda: "Undo me: Pat" in board.cards("To Do"))

    def test_an_undo_after_a_colleagues_change_writes_nothing_and_says_so(self):
        with self.board() as board:
            title = board.cards("To Do")[0]
            key, _ = board.task(title)
            board.drag(board.card("To Do", title), to=centre(board.column("Doing")))
            wait_for("the move stored", lambda: board.task(title) == (key, 1))
            undo = self.button(board, f"Undo moving '{title}' to Doing")
            wait_for("undo offered", lambda: enabled(undo))
            board.execute("UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = ?", key)

            board.click(undo)

            alert, text = board.message()
            self.assertEqual(text, NOT_UNDONE)
            board.answer(alert)
            self.assertEqual(board.task(title), (key, 3))
            wait_for("the card where the colleague put it", lambda: title in board.cards("Complete"))
            wait_for("nothing left to undo", lambda: not enabled(self.button(board, "Undo")))

    def test_ctrl_z_in_the_title_box_undoes_typing_only(self):
        with self.board() as board:
            title = board.cards("To Do")[0]
            key, _ = board.task(title)
            board.drag(board.card("To Do", title), to=centre(board.column("Doing")))
            wait_for("the move stored", lambda: board.task(title) == (key, 1))
            undo = self.button(board, f"Undo moving '{title}' to Doing")
            wait_for("undo offered", lambda: enabled(undo))
            box = board.find("text", "* Task Title")
            board.click(box)
            wait_for("the title box with the keyboard", lambda: focused(box))
            board.type("Typed")
            wait_for("the typing", lambda: text_of(box) == "Typed")

            board.keys("ctrl+z")

            wait_for("the typing taken back", lambda: text_of(box) == "")
            self.assertEqual(board.task(title), (key, 1))
            self.assertTrue(enabled(undo))


if __name__ == "__main__":
    main()
