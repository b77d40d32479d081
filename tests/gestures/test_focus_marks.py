"""The keyboard's place on a card and on a column header's button, as the screen of the running board shows it
on a light and on a dark desktop: a mark at least two pixels wide that stands out from what it covers."""

from harness import GestureTest, focused, main, wait_for

MARK_WIDTH = 2
LEAST_CONTRAST = 3.0  # what WCAG asks of marks that are not text


def luminance(pixel):
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(c) for c in pixel)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(first, second):
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def mark_on_each_side(without, marked, band):
    """For each side of the picture, the pixels that changed on its middle line within band pixels of the
    edge, as far as they run on from the first one: each of them with the contrast it makes with what it
    covered."""
    height, width = len(without), len(without[0])
    lines = {
        "left": [(height // 2, x) for x in range(band)],
        "right": [(height // 2, width - 1 - x) for x in range(band)],
        "top": [(y, width // 2) for y in range(band)],
        "bottom": [(height - 1 - y, width // 2) for y in range(band)],
    }
    marks = {}
    for side, line in lines.items():
        run = []
        for y, x in line:
            if marked[y][x] != without[y][x]:
                run.append(contrast(marked[y][x], without[y][x]))
            elif run:
                break
        marks[side] = run
    return marks


def steady(screen, box, margin):
    """The picture of box once it has stopped changing: two readings in a row alike."""
    last = [None]

    def settled():
        now = screen.pixels(box, margin)
        alike, last[0] = now == last[0], now
        return now if alike else None
    return wait_for("the picture to settle", settled)


class FocusMarks(GestureTest):
    def assert_clear_mark(self, without, marked, band):
        for side, run in mark_on_each_side(without, marked, band).items():
            self.assertGreaterEqual(len(run), MARK_WIDTH, f"the mark's {side} side")
            self.assertGreaterEqual(min(run), LEAST_CONTRAST, f"the mark's {side} side stands out")

    def test_a_card_with_the_keyboard_is_marked(self):
        for desktop in ("light", "dark"):
            with self.subTest(desktop), self.board(dark=desktop == "dark") as board:
                card = board.card("To Do", board.cards("To Do")[0])
                board.click(card)
                wait_for("the card to have the keyboard", lambda: focused(card))
                box = board.extents(card)
                marked = steady(self.screen, box, 0)
                board.keys("Tab")  # on to the next column's first button: the card stays selected
                following = board.find("check box", "Filter Doing")
                wait_for("the next column's button to have the keyboard", lambda: focused(following))
                without = steady(self.screen, box, 0)

                self.assert_clear_mark(without, marked, band=12)

    def test_a_header_button_with_the_keyboard_is_marked(self):
        for desktop in ("light", "dark"):
            with self.subTest(desktop), self.board(dark=desktop == "dark") as board:
                card = board.card("To Do", board.cards("To Do")[0])
                board.click(card)
                wait_for("the card to have the keyboard", lambda: focused(card))
                button = board.find("push button", "Collapse To Do")
                board.keys("shift+Tab")  # back from the cards to the last button of their header
                wait_for("the button to have the keyboard", lambda: focused(button))
                box = board.extents(button)
                marked = steady(self.screen, box, 4)
                board.keys("Tab")
                wait_for("the card to have the keyboard again", lambda: focused(card))
                without = steady(self.screen, box, 4)

                # The ring lies around the button, within the four pixels beyond its edge.
                self.assert_clear_mark(without, marked, band=4)


if __name__ == "__main__":
    main()
