// "Nokia" page: the LCD controller, its settings and the buffer preview.
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

#include "lcd/LcdController.h"
#include "lcd/LcdPreview.h"
#include "lcd/NokiaGraphicFunctions.h"

#include <algorithm>

namespace {
constexpr int ModeNormal = 1;
} // namespace

// Setting the controls to what was sent runs their handlers where they held
// another value, which sends that value once more, as a user's move would.
void TfrmMain::Button1Click()
{
    // Sent before the controls change, since their handlers send settings of their own to the
    // controller. The values set below match those of this start-up frame: mode item 1, bias 6,
    // temperature 2 and Vop 49.
    LcdInitialise();
    SetItemIndex(ui->radMode, ModeNormal);
    ui->scrContrast->setValue(6);
    // Written here as well because setValue runs no handler when the bar already stands at 6,
    // which would leave an older text in place.
    ui->labContrast->setText(QStringLiteral("Contrast : 6"));
    ui->scrTempControl->setValue(2);
    ui->labTempControl->setText(QStringLiteral("Temp Coeficient : 2"));
    ui->scrVoltage->setValue(49);
    ui->labVoltage->setText(QStringLiteral("Vop : 49"));
}

void TfrmMain::btnClearDisplayClick()
{
    LcdClearDisplay();
}

void TfrmMain::scrContrastChange()
{
    ui->labContrast->setText(QStringLiteral("Contrast : %1").arg(ui->scrContrast->value()));
    // The setting is added to the command's base: 6 + 0x10 sends 0x16.
    LcdSendSetting(static_cast<uint8_t>(ui->scrContrast->value() + LcdCommand::Bias));
}

void TfrmMain::scrTempControlChange()
{
    ui->labTempControl->setText(QStringLiteral("Temp Coeficient : %1").arg(ui->scrTempControl->value()));
    LcdSendSetting(static_cast<uint8_t>(ui->scrTempControl->value() + LcdCommand::TemperatureCoefficient));
}

void TfrmMain::scrVoltageChange()
{
    ui->labVoltage->setText(QStringLiteral("Vop : %1").arg(ui->scrVoltage->value()));
    // The same scheme with Vop's base: 49 + 0x80 sends 0xB1.
    LcdSendSetting(static_cast<uint8_t>(ui->scrVoltage->value() + LcdCommand::Vop));
}

void TfrmMain::radModeClick()
{
    LcdSendMode(ItemIndex(ui->radMode));
}

// Positions dragged outside the image are held on the panel's edge.
void TfrmMain::Image2MouseMove(int X, int Y)
{
    QImage& Preview = ui->Image2->Canvas();
    const auto NewX = static_cast<uint8_t>(std::clamp(X, 0, LcdWidth - 1));
    const auto NewY = static_cast<uint8_t>(std::clamp(Y, 0, LcdHeight - 1));
    // Mode 2 inverts, so drawing the glyph again at its old position takes it off and restores
    // what was beneath. This needs CursorX and CursorY to hold the place of the last drawing. It
    // works at the panel's edge too, since the clamped pixels are flipped the same number of times
    // again.
    LcdDrawChar(CursorX, CursorY, 2, 0);
    LcdPreviewRegion(Preview, CursorX, CursorY);
    LcdDrawChar(NewX, NewY, 2, 0);
    CursorX = NewX;
    CursorY = NewY;
    LcdPreviewRegion(Preview, NewX, NewY);
    ui->Image2->update();
}

namespace {

void DrawRaisedButton()
{
    // Fill mode 0 clears the inside, so either button look can be drawn over the other.
    LcdRectangle(0, 0, 31, 9, 1, 0);
    LcdLine(0, 8, 30, 8, 1);
    LcdLine(30, 1, 30, 8, 1);
    LcdDrawSmallText(4, 2, 1, "YAHOO");
}

void DrawPressedButton()
{
    LcdRectangle(0, 0, 31, 9, 1, 0);
    LcdLine(1, 1, 1, 8, 1);
    LcdLine(1, 1, 30, 1, 1);
    // One pixel right of and below the raised text, so the label seems to move with the press.
    LcdDrawSmallText(5, 3, 1, "YAHOO");
}

} // namespace

void TfrmMain::Button2Click()
{
    DrawRaisedButton();
    LcdTransferBuffer();
}

void TfrmMain::Button14Click()
{
    DrawPressedButton();
    LcdTransferBuffer();
}

void TfrmMain::Button13Click()
{
    // Fill and text both invert, so what they cover depends on the buffer's earlier contents, and
    // a second click flips the inside back.
    LcdRectangle(0, 0, 10, 10, 1, 2);
    LcdDrawText(1, 1, 2, "GUGU");
    LcdTransferBuffer();
}

void TfrmMain::Button15Click()
{
    // A property that was never set reads as 0, so the first click then gives 1 and draws the
    // raised button.
    const int Tag = 1 - ui->Button15->property("Tag").toInt();
    ui->Button15->setProperty("Tag", Tag);
    if (Tag == 1)
        DrawRaisedButton();
    else
        DrawPressedButton();
    // Only the preview is repainted; unlike the other button drawings, this one is not sent to the
    // panel.
    LcdPreviewBuffer(ui->Image2->Canvas());
    ui->Image2->update();
}
