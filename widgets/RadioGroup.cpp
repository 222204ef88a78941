/*
 * Ties a group box's radio buttons to a QButtonGroup stored as the box's direct child, where the
 * other functions find it again. MakeRadioGroup must therefore run before ItemIndex or
 * SetItemIndex.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace {

QButtonGroup* GroupOf(const QGroupBox* Box)
{
    return Box->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void MakeRadioGroup(QGroupBox* Box)
{
    auto* Group = new QButtonGroup(Box);
    Group->setExclusive(true);
    int Id = 0;
    for (QRadioButton* Button : Box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
        Group->addButton(Button, Id++);
}

int ItemIndex(const QGroupBox* Box)
{
    return GroupOf(Box)->checkedId();
}

void SetItemIndex(QGroupBox* Box, int Index)
{
    // An index without a button, such as -1, leaves the choice as it was.
    if (QAbstractButton* Button = GroupOf(Box)->button(Index))
        Button->setChecked(true);
}
