"""Undo and redo of the user's own changes on the running board, with the keyboard and the buttons, and
what a screen reader hears of them."""

import os

from harness import GestureTest, centre, demo_folder, enabled, focused, main, text_of, wait_for, writable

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
        colleague = {
            "moved": ("UPDATE VL_KANBAN SET KBColumnNo = 3 WHERE KBGuidKey = ?", "Complete"),
            "deleted": ("DELETE FROM VL_KANBAN WHERE KBGuidKey = ?", None),
        }
        for change, (statement, shown_in) in colleague.items():
            with self.subTest(change), self.board() as board:
                title = board.cards("To Do")[0]
                key, _ = board.task(title)
                board.drag(board.card("To Do", title), to=centre(board.column("Doing")))
                wait_for("the move stored", lambda: board.task(title) == (key, 1))
                undo = self.button(board, f"Undo moving '{title}' to Doing")
                wait_for("undo offered", lambda: enabled(undo))
                stored = f"SELECT * FROM VL_KANBAN WHERE KBGuidKey = '{key}'"
                board.execute(statement, key)
                theirs = board.rows(stored)

                board.click(undo)

                alert, text = board.message()
                self.assertEqual(text, NOT_UNDONE)
                board.answer(alert)
                self.assertEqual(board.rows(stored), theirs)
                if shown_in:
                    wait_for("the card where the colleague put it", lambda: title in board.cards(shown_in))
                wait_for("the card gone from Doing", lambda: title not in board.cards("Doing"))
                wait_for("nothing left to undo", lambda: not enabled(self.button(board, "Undo")))

    def test_only_a_stored_change_is_undone_and_a_new_one_ends_redo(self):
        # A board that does not follow others' changes by itself, so that the refused card is still where
        # the drag finds it.
        folder = demo_folder()
        with open(os.path.join(folder, "IniVelora.ini"), "a") as settings:
            settings.write("\n[LIVEUPDATE]\nColleagues=0\nOtherPrograms=0\n")
        with self.board(folder) as board:
            refused, moved = board.cards("To Do")[:2]
            key, _ = board.task(refused)
            board.execute("UPDATE VL_KANBAN SET KBColumnNo = 2 WHERE KBGuidKey = ?", key)
            board.drag(board.card("To Do", refused), to=centre(board.column("Doing")))
            alert, _ = board.message()
            board.answer(alert)
            wait_for("the refused card where the other user put it", lambda: refused in board.cards("Waiting"))
            self.assertFalse(enabled(self.button(board, "Undo")))

            key, _ = board.task(moved)
            board.drag(board.card("To Do", moved), to=centre(board.column("Doing")))
            wait_for("the move stored", lambda: board.task(moved) == (key, 1))
            undo = self.button(board, f"Undo moving '{moved}' to Doing")
            wait_for("undo offered", lambda: enabled(undo))
            board.click(undo)
            wait_for("the move taken back", lambda: board.task(moved) == (key, 0))
            wait_for("redo offered", lambda: enabled(self.button(board, f"Redo moving '{moved}' to Doing")))

            other = board.cards("Doing")[0]
            board.click(board.card("Doing", other))
            board.keys("ctrl+Right")
            wait_for("undo of the new move offered",
                     lambda: enabled(self.button(board, f"Undo moving '{other}' to Waiting")))
            self.assertFalse(enabled(self.button(board, "Redo")))

    def test_a_title_edited_in_place_is_undone(self):
        with self.board() as board:
            title = board.cards("Waiting")[0]
            key, _ = board.task(title)
            board.click(board.card("Waiting", title))
            board.keys("F2")  # the card's title box opens, its text selected
            board.type("Slip of the keyboard")
            board.keys("Return")
            wait_for("the new title stored", lambda: board.task("Slip of the keyboard") == (key, 2))
            undo = self.button(board, f"Undo renaming '{title}' to 'Slip of the keyboard'")
            wait_for("undo offered", lambda: enabled(undo))

            board.keys("ctrl+z")

            wait_for("the title back", lambda: board.task(title) == (key, 2))
            wait_for("the card's title back", lambda: title in board.cards("Waiting"))

    def test_a_save_in_the_editor_is_undone_field_by_field(self):
        with self.board() as board:
            # A task for anyone among the cards in sight, its every field the editor writes changed.
            title, priority = next((t, p) for t in board.cards("To Do")[:4] for (kind, p) in board.rows(
                "SELECT KBPersonType, KBPriority FROM VL_KANBAN WHERE KBTitle = ?", t) if kind == "Adhoc")
            key, _ = board.task(title)
            stored = f"SELECT * FROM VL_KANBAN WHERE KBGuidKey = '{key}'"
            before = board.rows(stored)
            board.click(board.card("To Do", title))
            board.click(board.find("push button", "Edit"))
            person = board.find("text", "Responsible person")
            wait_for("the task in the editor", lambda: writable(person))
            for box, typed in ((person, "Someone else"), (board.find("text", "* Task Title"), "Rewritten"),
                               (board.find("text", "* Task Description (250 chars)"), "Every word new")):
                board.click(box)
                board.keys("ctrl+a")
                board.type(typed)
            board.click(board.find("radio button", "Low" if priority == "High" else "High"))
            board.click(board.find("push button", "Save Task"))
            wait_for("the save stored", lambda: board.rows(stored) != before)
            undo = self.button(board, "Undo editing 'Rewritten: Someone else'")
            wait_for("undo offered", lambda: enabled(undo))
            after = board.rows(stored)

            board.click(undo)
            wait_for("every field back", lambda: board.rows(stored) == before)
            wait_for("the card's title back", lambda: title in board.cards("To Do"))
            board.click(self.button(board, "Redo editing 'Rewritten: Someone else'"))
            wait_for("every field saved again", lambda: board.rows(stored) == after)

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
