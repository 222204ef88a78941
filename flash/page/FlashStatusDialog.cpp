/*
 * Builds a dialog that shows a flash part's status registers as read-only text and offers the
 * protection ranges the part can take. The constructor fills the combo box from Settings in the
 * same order, so an item's index is also the index of its setting. Wanted relies on that to turn
 * the chosen item into register values, and it only computes them: nothing here writes to the
 * chip.
 */
#include "FlashStatusDialog.h"

#include "widgets/HandlerEdge.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Part is held by reference and must outlive the dialog, while Registers is copied, so Wanted
// works from the values shown here.
TFlashStatusDialog::TFlashStatusDialog(const TFlashPart& Part, const TStatusRegisters& Registers, QWidget* Parent)
    : QDialog(Parent)
    , Part(Part)
    , Registers(Registers)
    , Settings(ProtectionSettings(Part))
{
    setWindowTitle(QStringLiteral("Status of the %1").arg(QString::fromStdString(Part.FullName())));
    auto* labStatus = new QLabel(QStringLiteral("Status &registers"));
    memStatus = new QPlainTextEdit;
    memStatus->setObjectName(QStringLiteral("memStatus"));
    memStatus->setReadOnly(true);
    memStatus->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const std::string& Line : StatusLines(Part, Registers))
        memStatus->appendPlainText(QString::fromStdString(Line));
    memStatus->setAccessibleName(QStringLiteral("Status registers"));
    // The mnemonic in a label's text moves the focus only when the label has a buddy.
    labStatus->setBuddy(memStatus);
    auto* labProtection = new QLabel(QStringLiteral("&Protect"));
    cmbProtection = new QComboBox;
    cmbProtection->setObjectName(QStringLiteral("cmbProtection"));
    cmbProtection->setAccessibleName(QStringLiteral("Protect"));
    labProtection->setBuddy(cmbProtection);
    // Without a decoded scheme only "none" can be set.
    if (Settings.empty())
        Settings.push_back({});
    const TAddressRange Now = ProtectedBy(Part, Registers);
    for (const TProtectionSetting& Setting : Settings) {
        cmbProtection->addItem(QString::fromStdString(RangeText(Part, Setting.Range)));
        // Empty ranges match whatever their start, so an unprotected part selects the "none" item.
        // With no match the combo box stays on its first item, which Qt makes current when it is
        // added to an empty box.
        if (Setting.Range == Now || (Setting.Range.Length == 0 && Now.Length == 0))
            cmbProtection->setCurrentIndex(cmbProtection->count() - 1);
    }
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QPushButton* btnSet = Buttons->addButton(QStringLiteral("&Set Protection"), QDialogButtonBox::AcceptRole);
    btnSet->setObjectName(QStringLiteral("btnSetProtection"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(labStatus);
    Layout->addWidget(memStatus, 1);
    Layout->addWidget(labProtection);
    Layout->addWidget(cmbProtection);
    Layout->addWidget(Buttons);
    resize(520, 360);
}

TStatusRegisters TFlashStatusDialog::Wanted() const
{
    // currentIndex is -1 when nothing is selected. Index 0 exists even then, because the
    // constructor leaves at least one entry in Settings.
    const int Index = std::max(0, cmbProtection->currentIndex());
    return Protecting(Part, Registers, Settings[size_t(Index)]);
}
