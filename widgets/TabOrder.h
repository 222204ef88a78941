#pragma once

class QWidget;

// Orders the Tab key's way through a page as a reader goes through its
// panels: panel by panel from left to right, inside a panel from top to
// bottom and left to right (a radio button on its group's row). The form's
// scroll bars take the keyboard too.
void OrderTabsByPanels(QWidget* Page);
