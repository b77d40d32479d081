"""The board window opens where and as large as the user left it, as the desktop's conventions keep it: in
the user's configuration folder."""

import os

from harness import TIME_LIMIT, GestureTest, configuration_folder, main


class WindowPlace(GestureTest):
    def test_the_board_opens_where_it_was_left(self):
        config = configuration_folder(self.screen.runtime)
        with self.board(config=config) as board:
            default = board.extents()
            left = (default[0] // 2, default[1] // 2, default[2] + 60, default[3] + 40)
            board.move_to(*left[:2])
            board.resize_to(*left[2:])
            board.click(board.find("push button", "Close"))
            self.assertEqual(board.process.wait(TIME_LIMIT), 0)
        self.assertTrue(os.path.isfile(os.path.join(config, "LumoraPrj", "window.ini")))

        with self.board(config=config) as board:
            self.assertEqual(board.extents(), left)

    def test_a_place_off_every_screen_is_ignored(self):
        config = configuration_folder(self.screen.runtime)
        with self.board(config=config) as board:
            default = board.extents()
        os.makedirs(os.path.join(config, "LumoraPrj"))
        with open(os.path.join(config, "LumoraPrj", "window.ini"), "w") as place:
            place.write("[frmKanban]\nPosition=@Point(4000 3000)\nSize=@Size(900 600)\nMaximized=false\n")

        with self.board(config=config) as board:
            self.assertEqual(board.extents(), default)


if __name__ == "__main__":
    main()
