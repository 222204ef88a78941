#pragma once

class QGroupBox;

// A radio group: the group box's radio buttons form one exclusive group whose
// ids are the item indices, in the order the buttons were created.
void MakeRadioGroup(QGroupBox* Box);
// The checked item's index, -1 when none.
int ItemIndex(const QGroupBox* Box);
void SetItemIndex(QGroupBox* Box, int Index);
