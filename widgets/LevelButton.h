#pragma once

#include <QPushButton>

// A button that toggles a line and shows the line's level as its text ("0" or
// "1"): accessibility tools hear what it toggles as its name (its hint, such
// as "Toggle Clock Bit") and the level it shows as its value.
class TLevelButton final : public QPushButton {
    Q_OBJECT

public:
    explicit TLevelButton(QWidget* Parent = nullptr);
    // Names the button from its hint; call once the form has set the hint.
    void TakeNameFromHint();
};
