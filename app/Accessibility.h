#pragma once

class QWidget;

// Gives every control under Root without an accessible name one: its caption,
// else the text of the label that names it, else its own object name.
void AssignAccessibleNames(QWidget* Root);
