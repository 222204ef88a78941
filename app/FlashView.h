#pragma once

#include <QWidget>

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class TBench;
class THexView;
class TSpiFlash;

// The bench's SPI flash: the part it is (any of the programmer's table,
// chosen here: a new chip, erased, in the socket), its ID, status register
// and protection, and its contents, which can be erased, loaded from an image
// file and saved to one.
class TFlashView final : public QWidget {
public:
    TFlashView(
        TSpiFlash& Flash, TBench& Bench, QFileDialog* OpenDialog, QFileDialog* SaveDialog, QWidget* Parent = nullptr);
    void Refresh();

    void cmbPartChange(int Index);
    void btnEraseClick();
    void btnLoadImageClick();
    void btnSaveImageClick();

    QLabel* Identity = nullptr;
    QLabel* labPart = nullptr;
    QComboBox* cmbPart = nullptr;
    QPushButton* btnErase = nullptr;
    QPushButton* btnLoadImage = nullptr;
    QPushButton* btnSaveImage = nullptr;
    THexView* Contents = nullptr;

private:
    void SelectShownPart();

    TSpiFlash& Flash;
    TBench& Bench;
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
};
