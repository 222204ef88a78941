#pragma once

#include "chips/FlashProtection.h"
#include "flash/FlashStatus.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QPlainTextEdit;

// The status registers bit by bit, and the protection to set: none, all, or
// a range the part can express.
class TFlashStatusDialog final : public QDialog {
public:
    TFlashStatusDialog(const TFlashPart& Part, const TStatusRegisters& Registers, QWidget* Parent = nullptr);
    // The registers as they would be with the protection chosen.
    TStatusRegisters Wanted() const;

    QPlainTextEdit* memStatus = nullptr;
    QComboBox* cmbProtection = nullptr;

private:
    const TFlashPart& Part;
    TStatusRegisters Registers;
    std::vector<TProtectionSetting> Settings;
};
