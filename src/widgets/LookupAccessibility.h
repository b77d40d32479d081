#pragma once

namespace widgets {

// Makes every lookup answer a screen reader as a combo box named after its list, expanded while its
// drop-down is open. The drop-down is a pop-up window, which the accessibility tree leaves out of the
// windows it lists; like a standard combo box's list it becomes the lookup's last child, so its rows
// are read. Done once, by the first lookup made.
void installLookupAccessibility();

} // namespace widgets
