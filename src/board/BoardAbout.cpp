/*
 * Builds the About box request for the board program: its title, a short description and the
 * keyboard shortcuts of the board, calendar and mail windows. Each shortcut pairs a key text with
 * what it does. The list is passed in the order written, and a key may appear more than once where
 * it means different things in different places, as Enter does.
 */
#include "BoardAbout.h"

namespace board {

platform::AboutRequest boardAbout()
{
    // Turns two UTF-8 literals into one shortcut entry, so each line of the list stays a single
    // call; one key string may name several alternatives separated by commas.
    const auto key = [](const char* keys, const char* action) {
        return platform::KeyboardShortcut{QString::fromUtf8(keys), QString::fromUtf8(action)};
    };
    return platform::aboutThisRelease(
        QStringLiteral("Velora Kanban Board"),
        QStringLiteral(
            "The active company's tasks as cards in the columns To Do, Doing, Waiting and Complete. "
            "The database is named in ZRVelora.udl, the company in IniVelora.ini, both in the "
            "program's folder."),
        {
            key("F1", "This box"),
            key("Tab, Shift+Tab",
                "The next or the previous control; in a column's header its Filter, Sort and "
                "Collapse buttons in turn"),
            key("Space", "Presses the button that has the keyboard"),
            key("Ctrl+Left, Ctrl+Right",
                "Moves the selected cards to the column on the left or on the right"),
            key("Ctrl+Z", "Takes back your last change on the board; in a text box, the typing"),
            key("Ctrl+Shift+Z, Ctrl+Y", "Makes the change taken back again"),
            key("Left, Right", "On a card: the column on the left or on the right"),
            key("Up, Down", "On a card: the card above or below"),
            key("Enter", "On a card: edits its title in place; Enter again keeps it, Esc drops it"),
            key("Ctrl+Enter", "Keeps a card's text edited in place (click the text to edit it)"),
            key("Down, Alt+Down, F4",
                "In Consultants: opens the list; there Up and Down move, Enter chooses, "
                "Esc or F4 closes it"),
            key("Alt+P", "Print Tasks"),
            key("Alt+C", "Close"),
            key("Page Up, Page Down", "In the calendar: the months before or after"),
            key("Esc", "Closes the calendar"),
            key("Enter", "In the mail window's templates: puts the template in the message"),
        });
}

} // namespace board
