#pragma once

class QWidget;

// Names the controls under Root for screen readers so that they hear what a
// user sees: controls with a text (labels, buttons, boxes) are left to speak
// it as it changes; a control with a buddy label is named by that label; the
// others by their hint, their tab or their panel's caption. No control is
// named by its object name.
void AssignAccessibleNames(QWidget* Root);
