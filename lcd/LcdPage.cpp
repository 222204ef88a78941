// "Nokia" page: how its controls reach their handlers.
#include "ConnectHandler.h"
#include "HandlerEdge.h"
#include "ImageView.h"
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

#include "lcd/ShipPicture.h"

#include <QButtonGroup>

// Joins the page's widgets to the form's methods. The button and scroll bar handlers take no
// arguments, so a handler reads a control's value from the control itself.
void TfrmMain::ConnectLcdPage()
{
    // Kept ahead of the findChild call on radMode, which expects a QButtonGroup among its
    // children.
    MakeRadioGroup(ui->radMode);
    Connect(ui->Button1, &QPushButton::clicked, &TfrmMain::Button1Click);
    Connect(ui->btnClearDisplay, &QPushButton::clicked, &TfrmMain::btnClearDisplayClick);
    Connect(ui->Button2, &QPushButton::clicked, &TfrmMain::Button2Click);
    Connect(ui->Button13, &QPushButton::clicked, &TfrmMain::Button13Click);
    Connect(ui->Button14, &QPushButton::clicked, &TfrmMain::Button14Click);
    Connect(ui->Button15, &QPushButton::clicked, &TfrmMain::Button15Click);
    Connect(ui->Button3, &QPushButton::clicked, &TfrmMain::Button3Click);
    Connect(ui->Button8, &QPushButton::clicked, &TfrmMain::Button8Click);
    Connect(ui->Button9, &QPushButton::clicked, &TfrmMain::Button9Click);
    Connect(ui->Button10, &QPushButton::clicked, &TfrmMain::Button10Click);
    // Canvas gives access to the view's own image, so this assignment replaces the picture it
    // holds.
    ui->Image1->Canvas() = ShipPicture();

    // Scroll bars report every move, the program's own included.
    Connect(ui->scrContrast, &QScrollBar::valueChanged, &TfrmMain::scrContrastChange);
    // valueChanged fires only when the value differs from the old one, so setting a bar to the
    // value it already has does not run the handler.
    Connect(ui->scrTempControl, &QScrollBar::valueChanged, &TfrmMain::scrTempControlChange);
    Connect(ui->scrVoltage, &QScrollBar::valueChanged, &TfrmMain::scrVoltageChange);
    // Choosing an item, by the user or the program, is the group's click.
    connect(ui->radMode->findChild<QButtonGroup*>(), &QButtonGroup::idToggled, this,
        HandlerEdge(this, [this](int, bool Checked) {
            // Moving from one item to another toggles two buttons, one off and one on. Passing on
            // only the checked one runs the handler once per choice.
            if (Checked)
                radModeClick();
        }));
    // The button state is dropped, so Image2MouseMove gets the position alone and cannot tell a
    // drag from a plain move.
    ui->Image2->OnMouseMove = HandlerEdge(this, [this](Qt::MouseButtons, int X, int Y) { Image2MouseMove(X, Y); });

    Connect(ui->Button7, &QPushButton::clicked, &TfrmMain::Button7Click);
    Connect(ui->Button11, &QPushButton::clicked, &TfrmMain::Button11Click);
    Connect(ui->Button12, &QPushButton::clicked, &TfrmMain::Button12Click);
    Connect(ui->btnCompute, &QPushButton::clicked, &TfrmMain::btnComputeClick);
    Connect(ui->scrGraphicWidth, &QScrollBar::valueChanged, &TfrmMain::scrGraphicWidthChange);
    Connect(ui->scrCharacter, &QScrollBar::valueChanged, &TfrmMain::scrCharacterChange);
    MakeRadioGroup(ui->radFontType);
    connect(ui->radFontType->findChild<QButtonGroup*>(), &QButtonGroup::idToggled, this,
        HandlerEdge(this, [this](int, bool Checked) {
            // As with radMode, the button being switched off is ignored, so a change of font type
            // is handled once.
            if (Checked)
                radFontTypeClick();
        }));
    // The press handler is told which button went down, while the move handler below gets only the
    // position.
    ui->Image->OnMouseDown
        = HandlerEdge(this, [this](Qt::MouseButton Button, int X, int Y) { ImageMouseDown(Button, X, Y); });
    ui->Image->OnMouseMove = HandlerEdge(this, [this](Qt::MouseButtons, int X, int Y) { ImageMouseMove(X, Y); });
}
