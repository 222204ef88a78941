#pragma once

#include <QWidget>

class QFileDialog;
class QLabel;
class QPushButton;
class TBench;
class THexView;
class TSpiFlash;

// The bench's SPI flash: its ID, status register and contents, which can be
// erased, loaded from an image file and saved to one.
class TFlashView final : public QWidget {
public:
    TFlashView(
        TSpiFlash& Flash, TBench& Bench, QFileDialog* OpenDialog, QFileDialog* SaveDialog, QWidget* Parent = nullptr);
    void Refresh();

    void btnEraseClick();
    void btnLoadImageClick();
    void btnSaveImageClick();

    QLabel* Identity = nullptr;
    QPushButton* btnErase = nullptr;
    QPushButton* btnLoadImage = nullptr;
    QPushButton* btnSaveImage = nullptr;
    THexView* Contents = nullptr;

private:
    TSpiFlash& Flash;
    TBench& Bench;
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
};
