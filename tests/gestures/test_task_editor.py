"""The task editor as a user and assistive technology work it on the running board."""

from harness import GestureTest, act, checked, children, enabled, expanded, focused, main, showing, \
    text_of, wait_for, writable

EMOJI = "\U0001F600"


class TaskEditor(GestureTest):
    def test_the_person_kind_follows_the_radios_however_they_are_checked(self):
        ways = {
            "mouse": lambda board, radio, _: board.click(radio),
            "keyboard": lambda board, _, key: board.keys(key),
            "assistive technology": lambda board, radio, _: act(radio, "Toggle"),
        }
        for way, check in ways.items():
            with self.subTest(way), self.board() as board:
                consultant = board.find("radio button", "* Consultant")
                adhoc = board.find("radio button", "* Ad-Hoc Task")
                name = board.find("text", "Responsible person")
                lookup = board.find("text", "Consultants")

                def shows_kind(is_adhoc):
                    return (checked(adhoc) == is_adhoc and checked(consultant) != is_adhoc
                            and writable(name) == is_adhoc and enabled(lookup) != is_adhoc)

                board.click(consultant)  # already checked: it takes the keyboard
                check(board, adhoc, "Right")
                wait_for("the ad-hoc kind", lambda: shows_kind(True))
                check(board, consultant, "Left")
                wait_for("the consultant kind", lambda: shows_kind(False))

    def test_the_title_limit_keeps_whole_characters(self):
        for typed in ("a" * 89, "\u00fc" * 89):
            with self.subTest(typed[0]), self.board() as board:
                board.click(board.find("radio button", "* Ad-Hoc Task"))
                board.click(board.find("text", "Responsible person"))
                board.type("Pat")
                title = board.find("text", "* Task Title")
                board.click(title)
                board.type(typed + EMOJI)
                board.keys("Tab")  # once the title has lost the keyboard, every key typed has arrived
                wait_for("the title left", lambda: not focused(title))
                self.assertEqual(text_of(title), typed)
                board.click(board.find("text", "* Task Description (250 chars)"))
                board.type("Emoji at the end")

                board.click(board.find("push button", "Save Task"))

                wait_for("the title emptied", lambda: text_of(title) == "")
                self.assertEqual(board.rows("SELECT KBTitleBackup FROM VL_KANBAN WHERE KBAdhocName = 'Pat'"),
                                 [(typed,)])

    def test_a_paste_past_the_descriptions_limit_keeps_whole_characters(self):
        half = "a" * 124 + EMOJI  # 126 of the box's 250 UTF-16 units
        with self.board() as board:
            description = board.find("text", "* Task Description (250 chars)")
            board.click(description)
            board.type(half)
            board.keys("ctrl+a", "ctrl+c", "ctrl+End", "ctrl+v")

            # The pasted copy loses its last character whole: the emoji, not half of it.
            wait_for("the pasted text", lambda: len(text_of(description)) > len(half))
            self.assertEqual(text_of(description), half + "a" * 124)

    def test_the_consultant_list_is_read_by_a_screen_reader(self):
        with self.board() as board:
            names = [name for (name,) in board.rows(
                "SELECT AgName FROM VL_AGENTS WHERE AgCoId = 'VEL01' AND AGTypeInd = 'IN' ORDER BY AgName")]

            board.click(board.find("push button", "Open the Consultants list"))

            lookup = board.find("combo box", "Consultants")
            wait_for("the lookup expanded", lambda: expanded(lookup))
            grid = board.find("table", "Consultants", within=lookup)
            rows = wait_for("the consultants' rows", lambda: [
                cell for cell in children(grid) if cell.getRoleName() == "table cell"])
            self.assertEqual([row.name for row in rows], names)
            board.click(rows[1])
            wait_for("the list closed", lambda: not showing(grid))
            self.assertEqual(text_of(board.find("text", "Consultants")), names[1])


if __name__ == "__main__":
    main()
