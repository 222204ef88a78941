#pragma once

#include "display/DisplayDriver.h"
#include "widgets/FileChoice.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class TSession;

// The "Displays" page: an SSD1306/SH1106 OLED or ST7735/ST7789/ILI9341 TFT
// set up for its panel and rotation, and a frame buffer drawn and sent to it:
// cleared, filled, text in our fonts, a picture (dithered to one bit on the
// OLEDs). The frame buffer, or the picture alone as a sprite, is saved raw
// or as a C array in the libraries' layouts; on the bench, the glass is
// saved as a picture.
class TDisplayPage final : public QWidget {
    Q_OBJECT

public:
    TDisplayPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent = nullptr);

    const TDisplaySetup& Setup() const { return Chosen; }
    // Whether a frame is going out (the window is served meanwhile; the page
    // may not be left, nor the window closed, until it is sent).
    bool Busy() const { return Sending; }
    const TDisplayFrame& Frame() const { return Buffer; }
    // The bench's glass when the port is the bench; unset on a real port.
    void SetGlassSource(std::function<QImage()> Source);
    // Ends a frame going out after the piece under way (a stop signal to
    // the program); the status line says how much went.
    void Stop() { StopAsked = true; }

    QComboBox* cmbController;
    QLineEdit* edtPanel;
    QComboBox* cmbRotation;
    QComboBox* cmbPixels;
    QPushButton* btnInitDisplay;
    QPushButton* btnClear;
    QComboBox* cmbFillColour;
    QPushButton* btnFill;
    QSlider* sldContrast;
    QCheckBox* chkInverse;
    QLineEdit* edtText;
    QSpinBox* spnTextX;
    QSpinBox* spnTextY;
    QSpinBox* spnTextScale;
    QCheckBox* chkSmallFont;
    QComboBox* cmbTextColour;
    QPushButton* btnSendText;
    QPushButton* btnOpenPicture;
    QComboBox* cmbDither;
    QPushButton* btnSendPicture;
    QLabel* labPicture;
    QLabel* labFrame;
    QComboBox* cmbLayout;
    QCheckBox* chkSprite;
    QCheckBox* chkInvertColours;
    QPushButton* btnSaveFrame;
    QPushButton* btnSaveGlass;

protected:
    void resizeEvent(QResizeEvent* Event) override;

signals:
    // The module chosen changed: the bench hangs the same one on its port.
    void ModuleChosen(const TDisplaySetup& Setup);
    // What the page last did, for the window's status line.
    void StatusText(const QString& Text);

private:
    class TSending;

    QWidget* MakeModuleBox();
    QWidget* MakeDrawingBox();
    QWidget* MakeFrameBox();
    void ConnectControls();
    void ModuleChange();
    void PanelEdited();
    void InitDisplay();
    void FillWith(uint32_t Colour);
    void SendText();
    void OpenPicture();
    void SendPicture();
    void SendFrame(const QString& Done);
    QString PanelWords() const;
    // The module chosen, or none for a bare controller.
    const TDisplayModule* ChosenModule() const;
    void SendContrast();
    void SendInverse();
    void SaveFrame();
    void SaveGlass();
    void ShowFrame();
    void ShowLayouts();
    TDisplayFrame SavedFrame() const;

    TSession& Session;
    TFileDialogs Dialogs;
    TDisplaySetup Chosen;
    TDisplayTold Told;
    TDisplayFrame Buffer;
    QImage Picture;
    QString PicturePath;
    std::function<QImage()> GlassSource;
    bool Sending = false;
    bool StopAsked = false;
};
