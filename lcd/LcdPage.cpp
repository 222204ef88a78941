// "Nokia" page: how its controls reach their handlers.
#include "HandlerEdge.h"
#include "ImageView.h"
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

#include "lcd/ShipPicture.h"

#include <QButtonGroup>

void TfrmMain::ConnectLcdPage()
{
    MakeRadioGroup(ui->radMode);
    const auto On = [this](QPushButton* Button, void (TfrmMain::*Handler)()) {
        connect(Button, &QPushButton::clicked, this, HandlerEdge(this, [this, Handler] { (this->*Handler)(); }));
    };
    On(ui->Button1, &TfrmMain::Button1Click);
    On(ui->btnClearDisplay, &TfrmMain::btnClearDisplayClick);
    On(ui->Button2, &TfrmMain::Button2Click);
    On(ui->Button13, &TfrmMain::Button13Click);
    On(ui->Button14, &TfrmMain::Button14Click);
    On(ui->Button15, &TfrmMain::Button15Click);
    On(ui->Button3, &TfrmMain::Button3Click);
    On(ui->Button8, &TfrmMain::Button8Click);
    On(ui->Button9, &TfrmMain::Button9Click);
    On(ui->Button10, &TfrmMain::Button10Click);
    ui->Image1->Canvas() = ShipPicture();

    // Scroll bars report every move, the program's own included.
    const auto OnChange = [this](QScrollBar* Bar, void (TfrmMain::*Handler)()) {
        connect(Bar, &QScrollBar::valueChanged, this, HandlerEdge(this, [this, Handler] { (this->*Handler)(); }));
    };
    OnChange(ui->scrContrast, &TfrmMain::scrContrastChange);
    OnChange(ui->scrTempControl, &TfrmMain::scrTempControlChange);
    OnChange(ui->scrVoltage, &TfrmMain::scrVoltageChange);
    // Choosing an item, by the user or the program, is the group's click.
    connect(ui->radMode->findChild<QButtonGroup*>(), &QButtonGroup::idToggled, this,
        HandlerEdge(this, [this](int, bool Checked) {
            if (Checked)
                radModeClick();
        }));
    ui->Image2->OnMouseMove = HandlerEdge(this, [this](Qt::MouseButtons, int X, int Y) { Image2MouseMove(X, Y); });

    On(ui->Button7, &TfrmMain::Button7Click);
    On(ui->Button11, &TfrmMain::Button11Click);
    On(ui->Button12, &TfrmMain::Button12Click);
    On(ui->btnCompute, &TfrmMain::btnComputeClick);
    OnChange(ui->scrGraphicWidth, &TfrmMain::scrGraphicWidthChange);
    OnChange(ui->scrCharacter, &TfrmMain::scrCharacterChange);
    MakeRadioGroup(ui->radFontType);
    connect(ui->radFontType->findChild<QButtonGroup*>(), &QButtonGroup::idToggled, this,
        HandlerEdge(this, [this](int, bool Checked) {
            if (Checked)
                radFontTypeClick();
        }));
    ui->Image->OnMouseDown
        = HandlerEdge(this, [this](Qt::MouseButton Button, int X, int Y) { ImageMouseDown(Button, X, Y); });
    ui->Image->OnMouseMove = HandlerEdge(this, [this](Qt::MouseButtons, int X, int Y) { ImageMouseMove(X, Y); });
}
